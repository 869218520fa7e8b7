// The approvals page: which tab is open, what waits for the user now and what comes later.

import { shownDate } from '$foundation/attachments/dates';
import { formatDay } from '$foundation/context/dates';
import { moneyFormatter, NO_VALUE } from '$commercial/sov/format';
import type { ApprovalEntry, ApprovalOrganisation, ApprovalsData, ApprovalTab } from './types';

export const APPROVAL_TABS: readonly { key: ApprovalTab; label: string }[] = [
  { key: 'claims', label: 'Claims' },
  { key: 'contracts', label: 'Contracts' },
  { key: 'variations', label: 'Variations' }
];

export function tabFromQuery(value: string | null | undefined): ApprovalTab {
  return APPROVAL_TABS.some((tab) => tab.key === value) ? (value as ApprovalTab) : 'claims';
}

/** Ready entries need the user now; upcoming ones wait for an earlier step. An entry is never in both. */
export function splitQueue(entries: readonly ApprovalEntry[]): { ready: ApprovalEntry[]; upcoming: ApprovalEntry[] } {
  const ready = entries.filter((entry) => entry.isReadyForAction === true);
  const upcoming = entries.filter((entry) => entry.isUpcoming === true && entry.isReadyForAction !== true);
  return { ready, upcoming };
}

/** The page data with every list present, whatever the service left out. */
export function normaliseApprovals(data: Partial<ApprovalsData> | null | undefined): ApprovalsData {
  const list = (value: unknown) => (Array.isArray(value) ? (value as ApprovalEntry[]) : []);
  const claims = list(data?.claims);
  const contracts = list(data?.contracts);
  const variations = list(data?.variations);
  const counted = (key: ApprovalTab, entries: ApprovalEntry[]) => {
    const given = data?.tabCounts?.[key];
    return typeof given === 'number' && Number.isFinite(given) ? given : splitQueue(entries).ready.length;
  };
  return {
    claims,
    contracts,
    variations,
    tabCounts: { claims: counted('claims', claims), contracts: counted('contracts', contracts), variations: counted('variations', variations) },
    organisations: data?.organisations ?? {}
  };
}

/** The organisation behind a company link: the page data's entry, else what the row knows. */
export function findOrganisation(
  organisations: ApprovalsData['organisations'],
  company: { id: string; name: string }
): ApprovalOrganisation {
  const found = Array.isArray(organisations)
    ? organisations.find((organisation) => organisation?.id === company.id)
    : Object.hasOwn(organisations, company.id)
      ? organisations[company.id]
      : undefined;
  return found ? { ...found, id: found.id ?? company.id, name: found.name ?? company.name } : { id: company.id, name: company.name };
}

const CONTRACT_STATUS: Record<string, string> = {
  executed: 'Executed',
  active: 'Active',
  pending_approval: 'Pending Approval',
  draft: 'Draft',
  cancelled: 'Cancelled'
};

const RECORD_STATUS: Record<string, string> = {
  draft: 'Draft',
  submitted: 'Submitted',
  approved: 'Approved',
  rejected: 'Rejected'
};

function wordsOf(status: string): string {
  return status
    .split('_')
    .filter(Boolean)
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1))
    .join(' ');
}

export function statusText(tab: ApprovalTab, status: string | null | undefined): string {
  if (!status) return '';
  const table = tab === 'contracts' ? CONTRACT_STATUS : RECORD_STATUS;
  return Object.hasOwn(table, status) ? table[status] : wordsOf(status);
}

/** Where an entry's record lives; null while the row lacks what the address needs. */
export function recordHref(base: string, tab: ApprovalTab, entry: ApprovalEntry): string | null {
  const id = encodeURIComponent(entry.id);
  if (tab === 'contracts') return `${base}/contracts/${id}`;
  if (!entry.contractId) return null;
  const contract = encodeURIComponent(entry.contractId);
  return tab === 'claims' ? `${base}/contracts/${contract}/progressclaims/${id}` : `${base}/contracts/${contract}/variations/${id}`;
}

export interface EmptyTexts {
  title: string;
  description: string;
}

export const EMPTY_TEXTS: Record<ApprovalTab, EmptyTexts> = {
  claims: { title: 'No claims to review', description: "You don't have any progress claims awaiting your approval at the moment." },
  contracts: { title: 'No contracts to review', description: "You don't have any contracts awaiting your approval at the moment." },
  variations: { title: 'No variations to review', description: "You don't have any variations awaiting your approval at the moment." }
};

export const COLUMNS: Record<ApprovalTab, readonly string[]> = {
  claims: ['Claim', 'Contract', 'Contracted Company', 'Period', 'Due Date', 'Status', 'Progress', 'Workflow', 'Amount'],
  contracts: ['Contract', 'Contracted Company', 'Status', 'Contract Value', 'Workflow', 'Submitted'],
  variations: ['Variation', 'Title', 'Contract', 'Contracted Company', 'Status', 'Value', 'Workflow', 'Submitted']
};

// Cell texts. A record's fields arrive once its module describes it; until then cells stay empty.


export { NO_VALUE };

export function dayText(value: string | null | undefined): string {
  return formatDay(value ?? null) ?? (shownDate(value) || NO_VALUE);
}

export function periodText(entry: Pick<ApprovalEntry, 'periodStart' | 'periodEnd'>): string {
  const start = formatDay(entry.periodStart ?? null);
  const end = formatDay(entry.periodEnd ?? null);
  if (start && end) return `${start} – ${end}`;
  return start ?? end ?? NO_VALUE;
}

export function moneyText(value: number | null | undefined, currency: string | null | undefined): string {
  return typeof value === 'number' && Number.isFinite(value) ? moneyFormatter(currency ?? 'AUD')(value) : NO_VALUE;
}

export function percentText(value: number | null | undefined): string {
  return typeof value === 'number' && Number.isFinite(value) ? `${Math.round(value)}%` : NO_VALUE;
}

export function claimText(entry: Pick<ApprovalEntry, 'claimNumber'>): string {
  const number = entry.claimNumber;
  return number === null || number === undefined || number === '' ? NO_VALUE : `Claim #${number}`;
}
