// The details page's data. A failed reload keeps what the page showed for the same contract.

import { fetchPageData } from '$foundation/api/page-data';
import type { DetailsData } from '$commercial/contracts/types';
import { CONTRACT_DEPENDENCY } from '$commercial/contracts/record/api';
import { detailsPath, type ContractScope } from './api';

type Depends = (...dependencies: `${string}:${string}`[]) => void;

export interface DetailsPageData {
  detailsData: DetailsData | null;
}

let lastShown: { path: string; data: DetailsData } | null = null;

const list = <T>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);

/** The reply with every list present, so the page never trips over a missing one. */
export function normaliseDetails(raw: Record<string, unknown>): DetailsData | null {
  if (!raw.contract || typeof raw.contract !== 'object') return null;
  const permissions = (raw.permissions ?? {}) as Partial<DetailsData['permissions']>;
  return {
    ...(raw as unknown as DetailsData),
    scheduleItems: list(raw.scheduleItems),
    attachments: list(raw.attachments),
    timeline: list(raw.timeline),
    workflowStatus: (raw.workflowStatus as DetailsData['workflowStatus']) ?? null,
    permissions: {
      canEditContract: permissions.canEditContract === true,
      canManageAttachments: permissions.canManageAttachments === true,
      canViewFinancials: permissions.canViewFinancials === true
    },
    claimedItemIds: list(raw.claimedItemIds),
    approvedVariations: list(raw.approvedVariations),
    approvedVariationsTotal: typeof raw.approvedVariationsTotal === 'number' ? raw.approvedVariationsTotal : null,
    costCodes: list(raw.costCodes),
    costTypes: list(raw.costTypes),
    taxRates: list(raw.taxRates),
    userName: typeof raw.userName === 'string' ? raw.userName : '',
    userEmail: typeof raw.userEmail === 'string' ? raw.userEmail : ''
  };
}

export async function loadContractDetails(scope: ContractScope, depends: Depends): Promise<DetailsPageData> {
  depends(CONTRACT_DEPENDENCY);
  const path = detailsPath(scope);
  const fetched = await fetchPageData(path, { label: 'contract-details' });
  const data = fetched ? normaliseDetails(fetched) : null;
  if (data) {
    lastShown = { path, data };
    return { detailsData: data };
  }
  return { detailsData: lastShown?.path === path ? lastShown.data : null };
}
