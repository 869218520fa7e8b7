// A load that can start again while it runs aborts the older request first. An abort for that
// reason is expected and never reported; a time limit, by contrast, is a failure.

export class SupersededError extends Error {
  constructor() {
    super('Superseded by a newer load');
    this.name = 'SupersededError';
  }
}

export class LoadTimeoutError extends Error {
  constructor(readonly timeoutMs: number) {
    super(`The request took longer than ${timeoutMs / 1000} s`);
    this.name = 'LoadTimeoutError';
  }
}

export interface LoadTicket {
  signal: AbortSignal;
  /** Call when the load is over, so its timer stops. */
  finish(): void;
}

export function createLoadSlot(timeoutMs?: number) {
  let current: AbortController | undefined;
  return function begin(): LoadTicket {
    current?.abort(new SupersededError());
    const controller = new AbortController();
    current = controller;
    const timer = timeoutMs ? setTimeout(() => controller.abort(new LoadTimeoutError(timeoutMs)), timeoutMs) : undefined;
    return {
      signal: controller.signal,
      finish() {
        clearTimeout(timer);
        if (current === controller) current = undefined;
      }
    };
  };
}

/** True when the request ended because a newer load of the same kind replaced it. */
export function wasSuperseded(signal: AbortSignal | undefined): boolean {
  return !!signal?.aborted && signal.reason instanceof SupersededError;
}

/** True for an abort the caller asked for (not a time limit, which deserves a log line). */
export function wasCancelledOnPurpose(signal: AbortSignal | undefined): boolean {
  return !!signal?.aborted && !(signal.reason instanceof LoadTimeoutError);
}
