// The settings tab's page data. A partner organisation never gets it (the service refuses), so its
// load is not asked for; a refusal shows the not-found state, and a failed reload keeps what the
// tab had.

import { fetchSettings, succeeded, type ContractIds } from './api';
import type { LayoutData, SettingsData } from '../types';

/** Invalidating this reloads the contract's layout and its tabs after a write. */
export const CONTRACT_DEPENDENCY = 'app:contract';

export type SettingsStatus = 'ready' | 'partner' | 'denied' | 'failed';

export interface SettingsPageData {
  settingsData: SettingsData | null;
  settingsStatus: SettingsStatus;
}

type Depends = (...dependencies: `${string}:${string}`[]) => void;

let lastGood: { key: string; data: SettingsData } | null = null;
const keyOf = (ids: ContractIds) => `${ids.organisationId}/${ids.projectId}/${ids.contractId}`;

export async function loadContractSettings(
  ids: ContractIds,
  depends: Depends,
  parent: () => Promise<Record<string, unknown>>
): Promise<SettingsPageData> {
  depends(CONTRACT_DEPENDENCY);
  const contractLayout = (await parent()).contractLayout as LayoutData | null | undefined;
  if (contractLayout && !contractLayout.isHost) return { settingsData: null, settingsStatus: 'partner' };
  const key = keyOf(ids);
  const kept = lastGood?.key === key ? lastGood.data : null;
  try {
    const reply = await fetchSettings(ids);
    if (succeeded(reply)) {
      const { success: _success, ...data } = reply.body;
      lastGood = { key, data: data as SettingsData };
      return { settingsData: lastGood.data, settingsStatus: 'ready' };
    }
    if (reply.status === 403 || reply.status === 404) {
      if (lastGood?.key === key) lastGood = null;
      return { settingsData: null, settingsStatus: 'denied' };
    }
    console.error(`[contract-settings] settings answered ${reply.status}`, reply.body);
  } catch (error) {
    console.error('[contract-settings] settings could not be loaded:', error);
  }
  return kept ? { settingsData: kept, settingsStatus: 'ready' } : { settingsData: null, settingsStatus: 'failed' };
}
