// How figures and choices read on the schedule. Money is shown in the schedule's own currency and
// keeps its sign; a currency the formatter does not know is still shown by its own code.

import { formatMoney } from '$foundation/format/money';
import type { CostCode, CostType, TaxRate } from './types';

const LOCALE = 'en-AU';
export const NO_VALUE = '—';

/** Two decimals in the schedule's currency, through the application's one money formatter. */
export function moneyFormatter(currency: string): (value: number) => string {
  return (value) => formatMoney(value, currency);
}

const quantityFormat = new Intl.NumberFormat(LOCALE, { maximumFractionDigits: 4 });

export function formatQuantity(value: number | null | undefined): string {
  return typeof value === 'number' && Number.isFinite(value) ? quantityFormat.format(value) : '';
}

export function taxRateLabel(rate: TaxRate): string {
  return rate.name ? `${rate.name} (${rate.rate}%)` : `${rate.code} - ${rate.rate}%`;
}

export function codeLabel(entry: CostCode | CostType): string {
  return `${entry.code} - ${entry.name}`;
}

/** A budget code split at its last dot into cost code and cost type. */
export function splitBudgetCode(budgetCode: string | null | undefined): { costCode: string; costType: string } | null {
  const text = (budgetCode ?? '').trim();
  const dot = text.lastIndexOf('.');
  return dot < 0 ? null : { costCode: text.slice(0, dot), costType: text.slice(dot + 1) };
}

export function joinBudgetCode(costCode: string, costType: string): string {
  return `${costCode}.${costType}`;
}
