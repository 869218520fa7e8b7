// Cost types and cost codes as the service sends them.

export interface CostType {
  id: string;
  code: string;
  name: string;
  description: string | null;
  organisationId: string;
  /** Seen from a project: whether the project uses it. */
  isActive?: boolean;
}

export interface CostCode {
  id: string;
  code: string;
  name: string;
  description: string | null;
  parentCostCodeId: string | null;
  /** 1 at the top, the parent's level + 1 below. */
  level: number;
  /** Position among siblings, ascending; fractional after moves. */
  order: number;
  organisationId: string;
  isActive?: boolean;
}

/** One code of a hierarchy save. */
export interface CostCodePlacement {
  id: string;
  order: number;
  parentCostCodeId: string | null;
}
