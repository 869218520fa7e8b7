// The contract record's tabs and breadcrumbs. The tab follows the address; "Settings" is the host
// organisation's alone (the service refuses it to partners as well).

export type ContractTab = 'progressclaims' | 'variations' | 'contractdetails' | 'settings';

export interface TabLink {
  key: ContractTab;
  label: string;
  href: string;
}

const TABS: ReadonlyArray<{ key: ContractTab; label: string; hostOnly: boolean }> = [
  { key: 'progressclaims', label: 'Progress Claims', hostOnly: false },
  { key: 'variations', label: 'Variations', hostOnly: false },
  { key: 'contractdetails', label: 'Contract Details', hostOnly: false },
  { key: 'settings', label: 'Settings', hostOnly: true }
];

/** The tabs the caller sees, each linking to its page under the contract's address. */
export function contractTabs(contractHref: string, isHost: boolean): TabLink[] {
  return TABS.filter((tab) => isHost || !tab.hostOnly).map(({ key, label }) => ({ key, label, href: `${contractHref}/${key}` }));
}

const TAB_SEGMENT = /\/contracts\/[^/]+\/(progressclaims|variations|settings)(?:\/|$)/;

/** The tab of an address: its segment after the contract id, else "Contract Details". */
export function activeTab(pathname: string): ContractTab {
  const match = TAB_SEGMENT.exec(pathname);
  return match ? (match[1] as ContractTab) : 'contractdetails';
}

/**
 * One breadcrumb after the contract number. Pages below a tab (a progress claim, a variation)
 * return `contractCrumbs` from their load; the layout puts them after the contract number.
 */
export interface ContractCrumb {
  label: string;
  href?: string;
}

/** "Contracts" › contract number › the page's own crumbs; the last one is the current page. */
export function contractCrumbs(
  registerHref: string,
  contractHref: string,
  contractNumber: string,
  extra: readonly ContractCrumb[] = []
): ContractCrumb[] {
  const trail: ContractCrumb[] = [{ label: 'Contracts', href: registerHref }, { label: contractNumber, href: contractHref }, ...extra];
  const last = trail.length - 1;
  return trail.map((crumb, index) => (index === last ? { label: crumb.label } : crumb));
}

/** The crumbs a page's data offers, when they are well formed; none otherwise. */
export function pageCrumbs(value: unknown): ContractCrumb[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter((crumb): crumb is ContractCrumb => !!crumb && typeof crumb === 'object' && typeof (crumb as ContractCrumb).label === 'string')
    .map((crumb) => (typeof crumb.href === 'string' ? { label: crumb.label, href: crumb.href } : { label: crumb.label }));
}

export const contractTitle = (contractNumber: string) => `${contractNumber} | Contracts | Ostrel`;
