// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import ScheduleOfValuesEditor from './ScheduleOfValuesEditor.svelte';
import { item, section } from './test-lines';
import type { ScheduleLine } from './types';

//  1 Site (section)          row 0
//    1.1 Clearing            row 1
//  2 Build (section)         row 2
//    2.1 Slab                row 3
//  3 Cleaning                row 4
function schedule(): ScheduleLine[] {
  return [
    section('s1', null, 0, { itemNumber: '1', description: 'Site' }),
    item('a', 's1', 0, { itemNumber: '1.1', description: 'Clearing', level: 1, quantity: 2, rate: 50, totalValue: 100 }),
    section('s2', null, 1, { itemNumber: '2', description: 'Build' }),
    item('b', 's2', 0, { itemNumber: '2.1', description: 'Slab', level: 1, quantity: 1, rate: 900, totalValue: 900 }),
    item('c', null, 2, { itemNumber: '3', description: 'Cleaning', quantity: 1, rate: 20, totalValue: 20 })
  ];
}

const ROW_HEIGHT = 40;

function setUp(props: Record<string, unknown> = {}) {
  const onSave = vi.fn();
  const onDelete = vi.fn();
  render(ScheduleOfValuesEditor, { items: schedule(), onSave, onDelete, enableBudgetCodes: false, ...props });
  return { onSave, onDelete };
}

const saved = (onSave: ReturnType<typeof vi.fn>): Map<string, ScheduleLine> =>
  new Map((onSave.mock.lastCall![0] as ScheduleLine[]).map((line) => [line.id, line]));

beforeEach(() => {
  // jsdom lays nothing out: rows are stacked 40 px high from the top, in document order.
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    const rows = [...document.querySelectorAll('tr[data-line-id]')];
    const at = rows.indexOf(this as HTMLTableRowElement);
    const top = at < 0 ? 0 : at * ROW_HEIGHT;
    const height = at < 0 ? 0 : ROW_HEIGHT;
    return { top, bottom: top + height, left: 0, right: 800, width: 800, height, x: 0, y: top, toJSON: () => ({}) } as DOMRect;
  });
});

afterEach(() => {
  vi.restoreAllMocks();
  document.body.innerHTML = '';
});

describe('editing in place', () => {
  it('Enter saves the changed line with every other line, the total recomputed', async () => {
    const { onSave } = setUp();
    await fireEvent.click(screen.getByRole('button', { name: 'Edit 1.1 Clearing' }));
    const description = screen.getByRole('textbox', { name: 'Description' });
    await fireEvent.input(description, { target: { value: 'Clearing and grubbing' } });
    await fireEvent.input(screen.getByRole('textbox', { name: 'Quantity' }), { target: { value: '3' } });
    await fireEvent.keyDown(description, { key: 'Enter' });

    expect(onSave).toHaveBeenCalledOnce();
    const lines = saved(onSave);
    expect(lines.size).toBe(5);
    expect(lines.get('a')).toMatchObject({ description: 'Clearing and grubbing', quantity: 3, totalValue: 150 });
    expect(screen.queryByRole('textbox', { name: 'Description' })).toBeNull();
    expect(screen.getByText('Clearing and grubbing')).toBeTruthy();
  });

  it('Escape cancels without saving', async () => {
    const { onSave } = setUp();
    await fireEvent.click(screen.getByRole('button', { name: 'Edit 1.1 Clearing' }));
    const description = screen.getByRole('textbox', { name: 'Description' });
    await fireEvent.input(description, { target: { value: 'Something else' } });
    await fireEvent.keyDown(description, { key: 'Escape' });

    expect(onSave).not.toHaveBeenCalled();
    expect(screen.queryByRole('textbox', { name: 'Description' })).toBeNull();
    expect(screen.getByText('Clearing')).toBeTruthy();
  });

  it('keeps the line open and says why when the description is empty', async () => {
    const { onSave } = setUp();
    await fireEvent.click(screen.getByRole('button', { name: 'Edit 3 Cleaning' }));
    const description = screen.getByRole('textbox', { name: 'Description' });
    await fireEvent.input(description, { target: { value: ' ' } });
    await fireEvent.keyDown(description, { key: 'Enter' });

    expect(onSave).not.toHaveBeenCalled();
    expect(screen.getByRole('alert').textContent).toBe('Description is required');
  });

  it('opens a new item for editing; Escape takes it away again, Enter saves it numbered after its siblings', async () => {
    const { onSave } = setUp();
    await fireEvent.click(screen.getByRole('button', { name: 'Add Item' }));
    let description = screen.getByRole('textbox', { name: 'Description' });
    expect(screen.getAllByRole('row')).toHaveLength(1 + 5 + 1 + 1);
    await fireEvent.keyDown(description, { key: 'Escape' });
    expect(screen.queryByRole('textbox', { name: 'Description' })).toBeNull();
    expect(screen.getAllByRole('row')).toHaveLength(1 + 5 + 1);

    await fireEvent.click(screen.getByRole('button', { name: 'Add Item' }));
    description = screen.getByRole('textbox', { name: 'Description' });
    await fireEvent.input(description, { target: { value: 'Handover' } });
    await fireEvent.keyDown(description, { key: 'Enter' });
    const added = [...saved(onSave).values()].find((line) => line.description === 'Handover');
    expect(added).toMatchObject({ type: 'item', parentId: null, itemNumber: '4', level: 0, order: 3 });
  });
});

describe('drag and drop', () => {
  const handle = (name: string) => screen.getByRole('button', { name: `Drag ${name}` });
  const rowMiddle = (row: number) => row * ROW_HEIGHT + ROW_HEIGHT / 2;

  async function dragTo(name: string, fromRow: number, to: { x: number; y: number }) {
    await fireEvent.pointerDown(handle(name), { button: 0, clientX: 100, clientY: rowMiddle(fromRow) });
    await fireEvent.pointerMove(window, { clientX: 100, clientY: rowMiddle(fromRow) + 8 });
    await fireEvent.pointerMove(window, { clientX: to.x, clientY: to.y });
    await fireEvent.pointerUp(window, { clientX: to.x, clientY: to.y });
  }

  it('drops an item into a section over the middle of its row, as its last line', async () => {
    const { onSave } = setUp();
    await dragTo('3 Cleaning', 4, { x: 100, y: rowMiddle(2) });
    expect(saved(onSave).get('c')).toMatchObject({ parentId: 's2', level: 1, order: 1 });
  });

  it('lifts a drop out of its section by moving the pointer one indent step to the left', async () => {
    const { onSave } = setUp();
    // Below "2.1 Slab" inside section 2 would keep it there; 24 px to the left puts it after section 2.
    await dragTo('1.1 Clearing', 1, { x: 100 - 24, y: rowMiddle(3) + 15 });
    expect(saved(onSave).get('a')).toMatchObject({ parentId: null, level: 0, order: 1.5 });
  });

  it('refuses to drop a section into itself', async () => {
    const { onSave } = setUp();
    await dragTo('2 Build', 2, { x: 100, y: rowMiddle(3) + 15 });
    expect(onSave).not.toHaveBeenCalled();
  });

  it('treats a press that moves no more than 5 px as a click that selects the row', async () => {
    const { onSave } = setUp();
    await fireEvent.pointerDown(handle('3 Cleaning'), { button: 0, clientX: 100, clientY: rowMiddle(4) });
    await fireEvent.pointerMove(window, { clientX: 105, clientY: rowMiddle(4) - 5 });
    await fireEvent.pointerUp(window, { clientX: 105, clientY: rowMiddle(4) - 5 });
    await waitFor(() => expect((screen.getByRole('checkbox', { name: 'Select 3 Cleaning' }) as HTMLInputElement).checked).toBe(true));
    expect(screen.getByText('1 selected')).toBeTruthy();
    expect(onSave).not.toHaveBeenCalled();
  });
});

describe('claimed lines', () => {
  it('cannot be edited, selected or dragged, and their sections cannot be deleted', async () => {
    setUp({ claimedItemIds: new Set(['b']) });
    expect((screen.getByRole('button', { name: 'Edit 2.1 Slab' }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole('checkbox', { name: 'Select 2.1 Slab' }) as HTMLInputElement).disabled).toBe(true);
    expect((screen.getByRole('button', { name: 'Drag 2 Build' }) as HTMLButtonElement).disabled).toBe(true);

    await fireEvent.pointerDown(screen.getByRole('button', { name: 'Actions for 2 Build' }), { button: 0, pointerType: 'mouse' });
    const menu = await screen.findByRole('menu');
    expect(within(menu).getByRole('menuitem', { name: 'Add Item' })).toBeTruthy();
    expect(within(menu).queryByRole('menuitem', { name: 'Delete' })).toBeNull();
  });

  it('"select all" takes every unlocked item, then clears', async () => {
    setUp({ claimedItemIds: new Set(['b']) });
    const all = screen.getByRole('checkbox', { name: 'Select all items' });
    await fireEvent.click(all);
    expect(screen.getByText('2 selected')).toBeTruthy();
    await fireEvent.click(all);
    expect(screen.queryByText(/selected$/)).toBeNull();
  });
});

describe('totals', () => {
  it('shows section sums and the schedule total in the schedule currency, negative ones with their sign', () => {
    const lines = [...schedule(), item('d', 's1', 1, { itemNumber: '1.2', description: 'Credit', level: 1, quantity: 1, rate: -300, totalValue: -300 })];
    setUp({ items: lines, currency: 'NZD' });
    const text = (element: Element) => (element.textContent ?? '').replace(/\s+/g, ' ');
    expect(text(screen.getByText('Site').closest('tr')!)).toContain('-NZD 200.00');
    expect(text(screen.getByRole('rowheader', { name: 'Total' }).closest('tr')!)).toContain('NZD 720.00');
  });
});

describe('import', () => {
  it('reads a CSV file and replaces every line except claimed ones and their sections', async () => {
    const { onSave } = setUp({ claimedItemIds: new Set(['b']) });
    await fireEvent.click(screen.getByRole('button', { name: 'Import' }));
    const dialog = await screen.findByRole('dialog', { name: 'Import Schedule of Values' });
    const file = new File(['Type,Item Number,Description,Qty,Rate\nSection,1,Roof,,\nItem,1.1,Pipe 12" dia,2,10\n'], 'roof.csv');
    await fireEvent.change(within(dialog).getByLabelText('Excel or CSV file'), { target: { files: [file] } });
    await within(dialog).findByText('roof.csv: 1 section, 1 item');
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Import' }));

    const lines = [...saved(onSave).values()];
    expect(lines.map((line) => line.description)).toEqual(['Build', 'Slab', 'Roof', 'Pipe 12" dia']);
    expect(lines[3]).toMatchObject({ itemNumber: '1.1', parentId: lines[2].id, totalValue: 20 });
  });

  it('says which files it takes', async () => {
    setUp();
    await fireEvent.click(screen.getByRole('button', { name: 'Import' }));
    const dialog = await screen.findByRole('dialog', { name: 'Import Schedule of Values' });
    await fireEvent.change(within(dialog).getByLabelText('Excel or CSV file'), { target: { files: [new File(['x'], 'notes.txt')] } });
    expect((await within(dialog).findByRole('alert')).textContent).toBe('Please select an Excel (.xlsx, .xls) or CSV (.csv) file');
    expect((within(dialog).getByRole('button', { name: 'Import' }) as HTMLButtonElement).disabled).toBe(true);
  });
});

describe('revisions', () => {
  it('saves a draft, publishes after confirming, and deletes a draft through the owner', async () => {
    const onDeleteDraft = vi.fn();
    const { onSave } = setUp({ enableRevisionManagement: true, isDraft: true, hasPublishedRevision: true, onDeleteDraft });

    await fireEvent.click(screen.getByRole('button', { name: 'Save Draft' }));
    expect(onSave).toHaveBeenLastCalledWith(expect.any(Array), { publish: false });

    await fireEvent.click(screen.getByRole('button', { name: 'Publish Revision' }));
    const publish = await screen.findByRole('dialog', { name: 'Publish Revision' });
    expect(publish.textContent).toContain('Are you sure you want to publish this revision? Once published, it cannot be edited.');
    await fireEvent.click(within(publish).getByRole('button', { name: 'Publish Revision' }));
    await waitFor(() => expect(onSave).toHaveBeenLastCalledWith(expect.any(Array), { publish: true }));
    expect((onSave.mock.lastCall![0] as ScheduleLine[]).length).toBe(5);

    await fireEvent.click(screen.getByRole('button', { name: 'Delete Draft' }));
    const remove = await screen.findByRole('dialog', { name: 'Delete Draft' });
    expect(remove.textContent).toContain('Are you sure you want to delete this draft? This action cannot be undone.');
    await fireEvent.click(within(remove).getByRole('button', { name: 'Delete Draft' }));
    await waitFor(() => expect(onDeleteDraft).toHaveBeenCalledOnce());
  });

  it('keeps a published revision as it is', () => {
    setUp({ enableRevisionManagement: true, isDraft: false });
    expect(screen.queryByRole('button', { name: 'Add Item' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Publish Revision' })).toBeNull();
    expect(screen.queryByRole('button', { name: /^Edit / })).toBeNull();
    expect(screen.getByRole('button', { name: 'Export to Excel' })).toBeTruthy();
  });
});

describe('deleting', () => {
  async function deleteSectionTwo() {
    await fireEvent.pointerDown(screen.getByRole('button', { name: 'Actions for 2 Build' }), { button: 0, pointerType: 'mouse' });
    await fireEvent.click(await screen.findByRole('menuitem', { name: 'Delete' }));
    const dialog = await screen.findByRole('dialog', { name: 'Delete section' });
    expect(dialog.textContent).toContain('This will also delete all items and subsections within it.');
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Delete' }));
  }

  it('asks first, warns that a section takes its contents, then leaves the removal to the owner', async () => {
    const { onSave, onDelete } = setUp();
    await deleteSectionTwo();
    await waitFor(() => expect(onDelete).toHaveBeenCalledWith('s2'));
    expect(onSave).not.toHaveBeenCalled();
    await waitFor(() => expect(screen.queryByText('Build')).toBeNull());
  });

  it('saves the rest when the owner has no delete call of its own', async () => {
    const { onSave } = setUp({ onDelete: undefined });
    await deleteSectionTwo();
    await waitFor(() => expect(onSave).toHaveBeenCalled());
    expect([...saved(onSave).keys()]).toEqual(['s1', 'a', 'c']);
  });
});

describe('long schedules', () => {
  it('draw only the rows near the screen, telling assistive technology how many there are', async () => {
    const lines = Array.from({ length: 400 }, (_, at) => item(`l${at}`, null, at, { itemNumber: String(at + 1), description: `Line ${at + 1}` }));
    setUp({ items: lines });
    await waitFor(() => expect(document.querySelectorAll('tr[data-line-id]').length).toBeLessThan(60));
    expect(screen.getByRole('table').getAttribute('aria-rowcount')).toBe('401');
    expect(screen.getByText('Line 1').closest('tr')!.getAttribute('aria-rowindex')).toBe('2');
    expect(screen.queryByText('Line 400')).toBeNull();
  });
});
