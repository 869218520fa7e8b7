// The contracts register's own rules: which tab a row belongs to, how rows order and group, what
// the search box matches, the footers' sums and the metrics panel's figures. Money is never added
// across currencies: a sum is kept per currency and each one is shown in its own.

import { formatMoney, formatRegisterMoney, normaliseCurrency, parseAmount } from '$foundation/format/money';
import type { ContractClassification, RegisterData, RegisterMetrics, RegisterRow, WriteReply } from '../types';

// ---- tabs ---------------------------------------------------------------------------------------

export const TAB_PARAM = 'tab';

export const REGISTER_TABS: readonly { key: ContractClassification; label: string }[] = [
  { key: 'cost', label: 'Cost Contracts' },
  { key: 'revenue', label: 'Revenue Contracts' }
];

/** The tab an address asks for; anything but "revenue" is the cost tab. */
export function tabFromQuery(value: string | null | undefined): ContractClassification {
  return value === 'revenue' ? 'revenue' : 'cost';
}

/** A row without a classification is a cost contract, as contracts are by default. */
export function classificationOf(row: RegisterRow): ContractClassification {
  return row.contractClassification === 'revenue' ? 'revenue' : 'cost';
}

export function rowsOfTab(rows: readonly RegisterRow[], tab: ContractClassification): RegisterRow[] {
  return rows.filter((row) => classificationOf(row) === tab);
}

// ---- names, order and search ----------------------------------------------------------------------

const name = (value: { name?: unknown } | null | undefined) => (typeof value?.name === 'string' ? value.name.trim() : '');

export const typeName = (row: RegisterRow) => name(row.contractType);
export const statusName = (row: RegisterRow) => name(row.contractStatus);
export const companyName = (row: RegisterRow) => name(row.contractedOrganisation);

const natural = new Intl.Collator('en-AU', { numeric: true, sensitivity: 'base' });

/** Contract numbers in natural order: SC-2 before SC-10, letter case ignored. */
export function compareContractNumbers(a: string | null | undefined, b: string | null | undefined): number {
  return natural.compare(a ?? '', b ?? '');
}

/**
 * The rows in the order the table groups them: by type name, then by contract number. The table
 * keeps groups in the order their first rows arrive, so this order is the groups' order.
 * Rows without a type come last.
 */
export function orderForGrouping(rows: readonly RegisterRow[]): RegisterRow[] {
  return [...rows].sort((a, b) => {
    const typeA = typeName(a);
    const typeB = typeName(b);
    if (!typeA !== !typeB) return typeA ? -1 : 1;
    return natural.compare(typeA, typeB) || compareContractNumbers(a.contractNumber, b.contractNumber);
  });
}

/** Everything the search box looks in: name, number, status, type and contracted company. */
export function searchText(row: RegisterRow): string {
  return [row.contractName, row.contractNumber, statusName(row), typeName(row), companyName(row)]
    .map((text) => (typeof text === 'string' ? text : ''))
    .join('\n');
}

/** The search box's rule, any letter case; an empty search matches every row. */
export function matchesSearch(row: RegisterRow, query: string): boolean {
  const needle = query.trim().toLowerCase();
  return needle === '' || searchText(row).toLowerCase().includes(needle);
}

// ---- sums per currency ----------------------------------------------------------------------------

/** One currency's sum, and whether any row gave a figure at all (a partner may see none). */
export interface CurrencySum {
  currency: string;
  amount: number;
  known: number;
}

const round2 = (value: number) => Math.round(value * 100) / 100;

/**
 * The sum of one money field per currency, in code order. Rows whose figure is missing (null
 * for a partner who may not see money) add nothing but still name their currency.
 */
export function sumByCurrency(rows: readonly RegisterRow[], pick: (row: RegisterRow) => number | string | null | undefined): CurrencySum[] {
  const sums = new Map<string, CurrencySum>();
  for (const row of rows) {
    const currency = normaliseCurrency(row.contractCurrency);
    const sum = sums.get(currency) ?? { currency, amount: 0, known: 0 };
    const amount = parseAmount(pick(row) ?? null);
    if (amount !== null) {
      sum.amount += amount;
      sum.known += 1;
    }
    sums.set(currency, sum);
  }
  return [...sums.values()].map((sum) => ({ ...sum, amount: round2(sum.amount) })).sort((a, b) => a.currency.localeCompare(b.currency));
}

export const CURRENCY_SEPARATOR = ' · ';

/**
 * A money footer: one figure per currency, each in its own currency, joined by " · ". No rows
 * read as zero in AUD; a currency whose rows all lack the figure reads "- -" (not a false zero).
 */
export function formatCurrencySums(sums: readonly CurrencySum[]): string {
  if (sums.length === 0) return formatRegisterMoney(0, 'AUD');
  return sums.map((sum) => formatRegisterMoney(sum.known > 0 ? sum.amount : null, sum.currency)).join(CURRENCY_SEPARATOR);
}

export interface FooterTotals {
  totalScheduleOfValues: string;
  approvedAmount: string;
  claimsCount: number;
}

/** The footers over the rows the filters and search leave. */
export function footerTotals(rows: readonly RegisterRow[]): FooterTotals {
  return {
    totalScheduleOfValues: formatCurrencySums(sumByCurrency(rows, (row) => row.totalScheduleOfValues)),
    approvedAmount: formatCurrencySums(sumByCurrency(rows, (row) => row.approvedAmount)),
    claimsCount: rows.reduce((total, row) => total + (Number.isFinite(row.claimsCount) ? row.claimsCount : 0), 0)
  };
}

// ---- the metrics panel ----------------------------------------------------------------------------

const finite = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

export const wholePercent = (value: unknown) => `${Math.round(finite(value))}%`;

/** A bar's width in percent: never below 0 nor above 100. */
export const barWidth = (value: unknown) => Math.min(100, Math.max(0, finite(value)));

export interface MetricFigures {
  percentComplete: string;
  completeBar: number;
  completed: string;
  remaining: string;
  percentExecuted: string;
  executedBar: number;
  executed: string;
  revisedBudget: string;
  claimsInWorkflow: number;
  claimsOverdue: number;
  retentionHeld: string;
  excludedNote: string | null;
}

/** "Excludes 1 contract in other currencies", or nothing when every contract is counted. */
export function excludedNote(count: unknown): string | null {
  const n = Math.trunc(finite(count));
  if (n <= 0) return null;
  return `Excludes ${n} ${n === 1 ? 'contract' : 'contracts'} in other currencies`;
}

/** The panel's figures, money in the metrics' own currency. */
export function metricFigures(metrics: RegisterMetrics): MetricFigures {
  const currency = normaliseCurrency(metrics.currency);
  const total = finite(metrics.totalContractValue);
  const approved = finite(metrics.totalApprovedAmount);
  return {
    percentComplete: wholePercent(metrics.percentComplete),
    completeBar: barWidth(metrics.percentComplete),
    completed: formatMoney(approved, currency),
    remaining: formatMoney(Math.max(0, round2(total - approved)), currency),
    percentExecuted: wholePercent(metrics.percentExecuted),
    executedBar: barWidth(metrics.percentExecuted),
    executed: formatMoney(finite(metrics.totalExecutedValue), currency),
    revisedBudget: formatMoney(finite(metrics.totalRevisedBudget), currency),
    claimsInWorkflow: finite(metrics.claimsInWorkflow),
    claimsOverdue: finite(metrics.claimsOverdue),
    retentionHeld: formatMoney(finite(metrics.retentionHeld), currency),
    excludedNote: excludedNote(metrics.excludedContracts)
  };
}

// ---- the page data ----------------------------------------------------------------------------------

const EMPTY_PERMISSIONS: RegisterData['permissions'] = { canCreate: false, canEdit: false, canDelete: false };

/** The reply's register with every part present, whatever the service left out. */
export function normaliseRegister(raw: Partial<RegisterData> | null | undefined): RegisterData | null {
  if (!raw || typeof raw !== 'object') return null;
  const permissions = raw.permissions && typeof raw.permissions === 'object' ? { ...EMPTY_PERMISSIONS, ...raw.permissions } : EMPTY_PERMISSIONS;
  return {
    data: Array.isArray(raw.data) ? raw.data : [],
    metrics: raw.metrics && typeof raw.metrics === 'object' ? raw.metrics : null,
    isHostOrganisation: raw.isHostOrganisation === true,
    contractStatuses: Array.isArray(raw.contractStatuses) ? raw.contractStatuses : [],
    organisations: raw.organisations && typeof raw.organisations === 'object' ? raw.organisations : {},
    permissions
  };
}

// ---- deletion -------------------------------------------------------------------------------------

export const DELETE_QUESTION = 'Are you sure you want to delete this contract? This action cannot be undone.';
export const DELETE_NOTE = 'Contracts with approved progress claims or variations cannot be deleted.';
export const DELETED_TEXT = 'Contract deleted successfully';
export const DELETE_FAILED_TEXT = 'Failed to delete contract';

export type DeleteOutcome = { ok: true; message: string } | { ok: false; message: string; details: string | null };

const text = (value: unknown) => (typeof value === 'string' && value.trim() ? value.trim() : null);

/** What the user reads after a delete: the reply's `message` (else `error`) with its `details` beneath. */
export function deleteOutcome(status: number, body: Partial<WriteReply> | null | undefined): DeleteOutcome {
  if (status >= 200 && status < 300 && body?.success === true) return { ok: true, message: text(body.message) ?? DELETED_TEXT };
  return { ok: false, message: text(body?.message) ?? text(body?.error) ?? DELETE_FAILED_TEXT, details: text(body?.details) };
}
