// The one money formatter. Amounts keep their sign and are shown in the record's own currency,
// whatever ISO code it carries; a code the platform cannot format is shown before the number
// rather than silently swapped for another currency.

const LOCALE = 'en-AU';
export const DEFAULT_CURRENCY = 'AUD';
/** What a register cell shows for a missing or non-numeric amount. */
export const NO_AMOUNT = '- -';

// A tiny negative that rounds to zero reads as zero, never as "-$0.00".
const DIGITS = (decimals: number): Intl.NumberFormatOptions => ({
  minimumFractionDigits: decimals,
  maximumFractionDigits: decimals,
  signDisplay: 'negative'
});

const formats = new Map<string, Intl.NumberFormat | null>();

function currencyFormat(currency: string, decimals: number): Intl.NumberFormat | null {
  const code = normaliseCurrency(currency);
  const key = `${code}/${decimals}`;
  if (!formats.has(key)) {
    try {
      formats.set(
        key,
        new Intl.NumberFormat(LOCALE, { ...DIGITS(decimals), style: 'currency', currency: code })
      );
    } catch {
      formats.set(key, null);
    }
  }
  return formats.get(key) ?? null;
}

/** Upper-case letters of a currency code; AUD when none is given. */
export function normaliseCurrency(currency: string | null | undefined): string {
  const code = (currency ?? '').trim().toUpperCase();
  return code || DEFAULT_CURRENCY;
}

/**
 * An amount given as a number or decimal text: thousands separators, spaces and currency
 * symbols are ignored, a leading minus (or accounting brackets) is kept. Null when it is empty
 * or not a number.
 */
export function parseAmount(value: number | string | null | undefined): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value !== 'string') return null;
  let text = value.trim();
  if (!text) return null;
  let negative = false;
  if (/^\(.*\)$/.test(text)) {
    negative = true;
    text = text.slice(1, -1);
  }
  if (/^[^\d.]*-/.test(text)) negative = !negative;
  const digits = text.replace(/[^\d.]/g, '');
  if (!/\d/.test(digits) || digits.split('.').length > 2) return null;
  const amount = Number(digits);
  if (!Number.isFinite(amount)) return null;
  return negative && amount !== 0 ? -amount : amount;
}

function format(amount: number, currency: string, decimals: number): string {
  const formatter = currencyFormat(currency, decimals);
  if (formatter) return formatter.format(amount);
  const plain = new Intl.NumberFormat(LOCALE, DIGITS(decimals));
  return `${normaliseCurrency(currency)} ${plain.format(amount)}`;
}

/** Two decimals in the given currency; an empty or non-numeric value shows nothing. */
export function formatMoney(value: number | string | null | undefined, currency?: string | null): string {
  const amount = parseAmount(value);
  return amount === null ? '' : format(amount, normaliseCurrency(currency), 2);
}

/** A register cell: whole units in the given currency, "- -" when missing or not a number. */
export function formatRegisterMoney(value: number | string | null | undefined, currency?: string | null): string {
  const amount = parseAmount(value);
  return amount === null ? NO_AMOUNT : format(amount, normaliseCurrency(currency), 0);
}

/** A signed amount with an explicit "+" when not negative (the sign carries meaning there). */
export function formatSignedMoney(value: number | string | null | undefined, currency?: string | null): string {
  const amount = parseAmount(value);
  if (amount === null) return '';
  const text = format(amount, normaliseCurrency(currency), 2);
  // Judged on the shown cents, so an amount that rounds to zero reads "+$0.00", not "$0.00".
  return Math.round(amount * 100) < 0 ? text : `+${text}`;
}

/** One decimal and a percent sign. */
export function formatProgress(value: number | null | undefined): string {
  return typeof value === 'number' && Number.isFinite(value) ? `${value.toFixed(1)}%` : NO_AMOUNT;
}
