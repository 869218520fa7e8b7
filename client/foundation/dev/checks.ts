// Self-checks that development pages run inside the real desktop host; the desktop tests read
// their results from the host's test log.

export interface CheckResult {
  name: string;
  passed: boolean;
  detail: string;
}

export type Check = () => Promise<string>;

// Runs the checks one after another, so each sees the host as the previous one left it.
export async function runChecks(checks: Record<string, Check>): Promise<CheckResult[]> {
  const results: CheckResult[] = [];
  for (const [name, check] of Object.entries(checks)) {
    try {
      results.push({ name, passed: true, detail: await check() });
    } catch (error) {
      results.push({ name, passed: false, detail: error instanceof Error ? error.message : String(error) });
    }
  }
  return results;
}
