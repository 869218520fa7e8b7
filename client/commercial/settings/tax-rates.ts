// A project has one default tax rate, whether it is the organisation's or the project's own.

import type { TaxRate } from './types';

/** Both lists with `id` the only default. */
export function withOnlyDefault(own: readonly TaxRate[], org: readonly TaxRate[], id: string): { own: TaxRate[]; org: TaxRate[] } {
  const mark = (list: readonly TaxRate[]) =>
    list.map((rate) => (rate.isDefault === (rate.id === id) ? rate : { ...rate, isDefault: rate.id === id }));
  return { own: mark(own), org: mark(org) };
}

/** How a rate reads in lists: "10%", "12.5%". */
export function formatRate(rate: unknown): string {
  const value = typeof rate === 'number' ? rate : Number(rate);
  if (!Number.isFinite(value)) return '';
  return `${new Intl.NumberFormat('en-AU', { maximumFractionDigits: 4 }).format(value)}%`;
}
