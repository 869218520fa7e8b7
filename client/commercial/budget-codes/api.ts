// The cost code calls of the organisation's budget code templates. Cost types go through the
// shared settings list (see descriptors.ts).

import { BUDGET_TEMPLATES, CONTRACT_TEMPLATES, post, put, remove, reorderCostCodes, withId } from '$commercial/settings/api';
import type { CostCode } from './types';

export { reorderCostCodes };

const COST_CODES = `${CONTRACT_TEMPLATES}/cost-codes`;

export interface CostCodeFields {
  code: string;
  name: string;
  description: string | null;
  parentCostCodeId: string | null;
  level: number;
  order: number;
}

export const createCostCode = (body: CostCodeFields & { id: string; organisationId: string }) => post(COST_CODES, { ...body });
export const updateCostCode = (id: string, body: CostCodeFields) => put(withId(COST_CODES, id), { ...body });
export const deleteCostCode = (id: string) => remove(withId(COST_CODES, id));
export const createDefaultCostCodes = (organisationId: string) => post(`${BUDGET_TEMPLATES}/cost-codes/defaults`, { organisationId });

/** The fields an update sends for a code, with some of them changed. */
export function updateFields(code: CostCode, change: Partial<CostCodeFields> = {}): CostCodeFields {
  return {
    code: code.code,
    name: code.name,
    description: code.description,
    parentCostCodeId: code.parentCostCodeId,
    level: code.level,
    order: code.order,
    ...change
  };
}
