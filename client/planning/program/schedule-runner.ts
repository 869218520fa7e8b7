// Scheduling after every edit would run the whole program several times for one paste or undo.
// Requests made during one turn of the event loop are gathered and answered by a single run at the
// end of that turn (a microtask, so the page never paints the half-scheduled state).

export interface ScheduleRunner {
  /** Asks for a run at the end of the current turn; further asks in the same turn add nothing. */
  request(): void;
  /** Runs now if a run is waiting; the waiting microtask then does nothing. */
  flush(): void;
  /** Drops a waiting run and ignores later requests (the page is going away). */
  dispose(): void;
  readonly pending: boolean;
}

export function createScheduleRunner(run: () => void): ScheduleRunner {
  let pending = false;
  let disposed = false;

  const runPending = () => {
    if (!pending || disposed) return;
    pending = false;
    run();
  };

  return {
    request() {
      if (pending || disposed) return;
      pending = true;
      queueMicrotask(runPending);
    },
    flush: runPending,
    dispose() {
      disposed = true;
      pending = false;
    },
    get pending() {
      return pending;
    }
  };
}
