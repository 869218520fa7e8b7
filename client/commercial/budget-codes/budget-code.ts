// The text form of a budget code: the cost code, a dot, the cost type ("04.00.MAT"). Cost codes may
// contain dots themselves, so the text splits at its last dot.

export interface BudgetCodeParts {
  costCode: string;
  costType: string;
}

export function formatBudgetCode(costCode: string, costType: string): string {
  return `${costCode}.${costType}`;
}

/** The two parts of a budget code, or null when the text has no cost code or no cost type. */
export function splitBudgetCode(text: string | null | undefined): BudgetCodeParts | null {
  if (!text) return null;
  const at = text.lastIndexOf('.');
  if (at <= 0 || at === text.length - 1) return null;
  return { costCode: text.slice(0, at), costType: text.slice(at + 1) };
}

/** How lists show a cost code or cost type. */
export function codeLabel(entry: { code: string; name: string }): string {
  return `${entry.code} - ${entry.name}`;
}

/** A cost type's code ends the budget code, so it may not hold the dot that splits it. */
export function costTypeCodeProblem(code: string): string | undefined {
  return code.includes('.') ? 'A cost type code cannot contain a dot' : undefined;
}
