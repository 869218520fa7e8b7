import { afterEach, describe, expect, it, vi } from 'vitest';
import { createLoadSlot, LoadTimeoutError, wasCancelledOnPurpose, wasSuperseded } from './supersede';

afterEach(() => vi.useRealTimers());

describe('createLoadSlot', () => {
  it('aborts the previous load of the kind when a new one begins', () => {
    const begin = createLoadSlot();
    const first = begin();
    const second = begin();
    expect(first.signal.aborted).toBe(true);
    expect(wasSuperseded(first.signal)).toBe(true);
    expect(second.signal.aborted).toBe(false);
  });

  it('aborts a load that outlives its time limit, as a failure rather than a supersession', () => {
    vi.useFakeTimers();
    const begin = createLoadSlot(15_000);
    const ticket = begin();
    vi.advanceTimersByTime(14_999);
    expect(ticket.signal.aborted).toBe(false);
    vi.advanceTimersByTime(1);
    expect(ticket.signal.reason).toBeInstanceOf(LoadTimeoutError);
    expect(wasSuperseded(ticket.signal)).toBe(false);
    expect(wasCancelledOnPurpose(ticket.signal)).toBe(false);
  });

  it('stops the timer of a finished load', () => {
    vi.useFakeTimers();
    const ticket = createLoadSlot(15_000)();
    ticket.finish();
    vi.advanceTimersByTime(20_000);
    expect(ticket.signal.aborted).toBe(false);
  });
});
