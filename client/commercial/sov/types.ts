// The lines of a schedule of values and what the owner page hands the editor to price them.

export type LineType = 'section' | 'item';

/** One section or priced item, with the field names the owner stores and sends. */
export interface ScheduleLine {
  id: string;
  type: LineType;
  /** The enclosing section; null (or absent) at the root. */
  parentId?: string | null;
  itemNumber: string;
  description: string;
  level: number;
  /** Position among siblings, ascending; fractional after moves. */
  order: number;
  quantity?: number | null;
  rate?: number | null;
  unitOfMeasure?: string | null;
  totalValue?: number | null;
  /** Cost code and cost type joined by the last dot, for example `04.00.MAT`. */
  budgetCode?: string | null;
  taxRateId?: string | null;
}

export interface CostCode {
  code: string;
  name: string;
  level: number;
}

export interface CostType {
  code: string;
  name: string;
}

export interface TaxRate {
  id: string;
  name: string;
  code: string;
  rate: number;
  isDefault: boolean;
}

export type ParentType = 'contract' | 'variation' | 'procurement';

/** Whether a save is an ordinary change or the publishing of a draft revision. */
export interface SaveOptions {
  publish: boolean;
}
