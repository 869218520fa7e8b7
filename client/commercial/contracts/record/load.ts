// The contract layout's load: the contract and whether the caller is on the host side. A refusal
// (403) or an unknown contract (404) leaves no contract, so the layout shows its unavailable state;
// any other failure keeps the contract that was already shown for the same address.

import { apiFetch } from '$foundation/api/fetch';
import type { LayoutData } from '$commercial/contracts/types';
import { CONTRACT_DEPENDENCY, layoutPath } from './api';

/** The HTTP status of the last load: 200, 403, 404, another failure's status, or 0 without an answer. */
export type LayoutStatus = number;

export interface ContractLayoutResult {
  contractLayout: LayoutData | null;
  layoutStatus: LayoutStatus;
}

type Depends = (...dependencies: `${string}:${string}`[]) => void;
type Fetcher = typeof apiFetch;

// One entry: the layout of the contract shown last, kept for a reload that fails.
let lastShown: { path: string; layout: LayoutData } | null = null;

/** Denied and unknown contracts look the same to the caller: neither reveals the other. */
export const isUnavailable = (status: LayoutStatus) => status === 403 || status === 404;

function readLayout(body: unknown): LayoutData | null {
  if (!body || typeof body !== 'object') return null;
  const { success, contract, isHost } = body as { success?: unknown; contract?: unknown; isHost?: unknown };
  if (success !== true || !contract || typeof contract !== 'object') return null;
  return { contract: contract as LayoutData['contract'], isHost: isHost === true };
}

export async function loadContractLayout(
  organisationId: string,
  projectId: string,
  contractId: string,
  depends: Depends,
  fetcher: Fetcher = apiFetch
): Promise<ContractLayoutResult> {
  depends(CONTRACT_DEPENDENCY);
  const path = layoutPath(organisationId, projectId, contractId);
  const kept = lastShown?.path === path ? lastShown.layout : null;
  let status = 0;
  try {
    const response = await fetcher(path, { method: 'GET', headers: { Accept: 'application/json' } });
    status = response.status;
    if (isUnavailable(status)) {
      if (lastShown?.path === path) lastShown = null;
      return { contractLayout: null, layoutStatus: status };
    }
    if (!response.ok) {
      console.error(`[contract-layout] ${path} answered ${status}`);
      return { contractLayout: kept, layoutStatus: status };
    }
    const layout = readLayout(await response.json().catch(() => null));
    if (!layout) {
      console.error(`[contract-layout] ${path} did not succeed`);
      return { contractLayout: kept, layoutStatus: status };
    }
    lastShown = { path, layout };
    return { contractLayout: layout, layoutStatus: status };
  } catch (error) {
    console.error(`[contract-layout] ${path} failed:`, error);
    return { contractLayout: kept, layoutStatus: status };
  }
}
