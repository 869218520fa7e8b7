// Small schedules for the tests, written as one line per schedule line.

import type { ScheduleLine } from './types';

type Extra = Partial<Omit<ScheduleLine, 'id' | 'type' | 'parentId' | 'order'>>;

export function section(id: string, parentId: string | null, order: number, extra: Extra = {}): ScheduleLine {
  return { id, type: 'section', parentId, order, itemNumber: id, description: `Section ${id}`, level: 0, ...extra };
}

export function item(id: string, parentId: string | null, order: number, extra: Extra = {}): ScheduleLine {
  return { id, type: 'item', parentId, order, itemNumber: id, description: `Item ${id}`, level: 0, ...extra };
}

/**
 *  1 (section)          order 0
 *    1.1 item           order 0, total 100
 *    1.2 (section)      order 1
 *      1.2.1 item       order 0, total 50
 *  2 item               order 1, total 10
 */
export function sampleSchedule(): ScheduleLine[] {
  return [
    section('1', null, 0),
    item('1.1', '1', 0, { level: 1, quantity: 10, rate: 10, totalValue: 100 }),
    section('1.2', '1', 1, { level: 1 }),
    item('1.2.1', '1.2', 0, { level: 2, quantity: 5, rate: 10, totalValue: 50 }),
    item('2', null, 1, { quantity: 1, rate: 10, totalValue: 10 })
  ];
}
