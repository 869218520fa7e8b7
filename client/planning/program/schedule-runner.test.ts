import { describe, expect, it, vi } from 'vitest';
import { createScheduleRunner } from './schedule-runner';

const nextTurn = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('the schedule runner', () => {
  it('runs once at the end of a turn however many requests the turn made, and again for a later turn', async () => {
    const run = vi.fn();
    const runner = createScheduleRunner(run);
    runner.request();
    runner.request();
    runner.request();
    expect(run).not.toHaveBeenCalled();
    await nextTurn();
    expect(run).toHaveBeenCalledTimes(1);
    runner.request();
    await nextTurn();
    expect(run).toHaveBeenCalledTimes(2);
  });

  it('runs before the next task (a microtask), so a paint never sees the unscheduled state', async () => {
    const order: string[] = [];
    const runner = createScheduleRunner(() => order.push('run'));
    setTimeout(() => order.push('next task'), 0);
    runner.request();
    await nextTurn();
    expect(order).toEqual(['run', 'next task']);
  });

  it('a request made while running runs once more; flush runs at once; dispose drops what waits', async () => {
    let runs = 0;
    const runner = createScheduleRunner(() => {
      runs += 1;
      if (runs === 1) runner.request();
    });
    runner.request();
    await nextTurn();
    expect(runs).toBe(2);

    runner.request();
    runner.flush();
    expect([runs, runner.pending]).toEqual([3, false]);
    await nextTurn();
    expect(runs).toBe(3);

    runner.request();
    runner.dispose();
    runner.request();
    await nextTurn();
    expect(runs).toBe(3);
  });
});
