// The working-day rules done the plain way, one calendar day at a time, for tests to hold the
// indexed calendar against. Nothing here is clever on purpose: each function is the rule as users
// read it, with the same 10,000-step limit on every loop. Imported only by tests.

import { weekday, type DayNumber } from './dates';
import { STEP_LIMIT, type CalendarRules, type WorkCalendar } from './working-calendar';

export function oracleCalendar(rules: CalendarRules): WorkCalendar {
  // Exceptions expanded day by day, start to end inclusive.
  const workingDays = new Set<DayNumber>();
  const nonWorkingDays = new Set<DayNumber>();
  for (const range of rules.exceptions) {
    for (let day = range.start; day <= range.end; day += 1) (range.isNonWorking ? nonWorkingDays : workingDays).add(day);
  }

  const isWorking = (day: DayNumber): boolean => {
    if (workingDays.has(day)) return true;
    if (nonWorkingDays.has(day)) return false;
    return rules.workingDays.includes(weekday(day));
  };

  const addWorkingDays = (day: DayNumber, n: number): DayNumber => {
    if (n === 0) return day;
    const direction = n > 0 ? 1 : -1;
    let counted = 0;
    let steps = 0;
    while (counted < Math.abs(n) && steps < STEP_LIMIT) {
      day += direction;
      steps += 1;
      if (isWorking(day)) counted += 1;
    }
    return day;
  };

  const forwardToWorking = (day: DayNumber): DayNumber => {
    let steps = 0;
    while (!isWorking(day) && steps < STEP_LIMIT) {
      day += 1;
      steps += 1;
    }
    return day;
  };

  const backToWorking = (day: DayNumber): DayNumber => {
    let steps = 0;
    while (!isWorking(day) && steps < STEP_LIMIT) {
      day -= 1;
      steps += 1;
    }
    return day;
  };

  return {
    isWorking,
    addWorkingDays,
    forwardToWorking,
    backToWorking,
    finishFromStart(start, duration) {
      if (duration <= 0) return start;
      const first = forwardToWorking(start);
      return duration === 1 ? first : addWorkingDays(first, duration - 1);
    },
    startFromFinish(finish, duration) {
      if (duration <= 0) return finish;
      const last = backToWorking(finish);
      return duration === 1 ? last : addWorkingDays(last, -(duration - 1));
    },
    workingDaysBetween(a, b) {
      if (a === b) return 0;
      const direction = b > a ? 1 : -1;
      let counted = 0;
      let day = a;
      let steps = 0;
      while (day !== b && steps < STEP_LIMIT) {
        day += direction;
        steps += 1;
        if (isWorking(day)) counted += 1;
      }
      return counted * direction;
    }
  };
}
