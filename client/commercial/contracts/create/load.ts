// The creation page's data, read by its route load. A failed load gives null and the page says so.

import { fetchPageData } from '$foundation/api/page-data';
import type { CreateData } from '../types';
import { createDataPath } from './api';

/** Invalidating this reloads the page data (after the project's contract settings were set up). */
export const CREATE_DEPENDENCY = 'app:contract-create';

type Depends = (...dependencies: `${string}:${string}`[]) => void;

const list = <T>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);

/** Lists the reply leaves out count as empty, so the page never reads past a missing field. */
export function readCreateData(body: Record<string, unknown>): CreateData {
  return {
    contractTypes: list(body.contractTypes),
    contractStatuses: list(body.contractStatuses),
    organisations: list(body.organisations),
    complianceTypes: list(body.complianceTypes),
    progressClaimWorkflowTemplates: list(body.progressClaimWorkflowTemplates),
    executionWorkflowTemplates: list(body.executionWorkflowTemplates),
    variationWorkflowTemplates: list(body.variationWorkflowTemplates),
    retentionDefaults: (body.retentionDefaults ?? null) as CreateData['retentionDefaults'],
    costCodes: list(body.costCodes),
    costTypes: list(body.costTypes),
    taxRates: list(body.taxRates),
    hasOrgTemplates: body.hasOrgTemplates === true
  };
}

export async function loadCreateData(organisationId: string, projectId: string, depends: Depends): Promise<{ createData: CreateData | null }> {
  depends(CREATE_DEPENDENCY);
  const body = await fetchPageData(createDataPath(organisationId, projectId), { label: 'contracts' });
  return { createData: body ? readCreateData(body) : null };
}
