// @vitest-environment jsdom
import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterAll, describe, expect, it, vi } from 'vitest';

vi.mock('$app/navigation', () => ({ goto: vi.fn(async () => {}) }));

const { goto } = await import('$app/navigation');
const { default: TitlebarMenus } = await import('./TitlebarMenus.svelte');
const { chromeSession } = await import('./session');

async function choose(menu: string, item: string) {
  const trigger = screen.getByRole('menuitem', { name: menu });
  await fireEvent.pointerDown(trigger, { button: 0, pointerType: 'mouse' });
  const entry = await screen.findByRole('menuitem', { name: new RegExp(`^${item.replace(/[.+]/g, '\\$&')}`) });
  await fireEvent.click(entry);
}

// Tab switches follow the page a moment after they arrive; let that happen while the document exists.
afterAll(() => new Promise((resolve) => setTimeout(resolve, 100)));

describe('TitlebarMenus', () => {
  it('offers the four menus in a menu bar, with the shortcut beside each item', async () => {
    render(TitlebarMenus);
    expect(screen.getByRole('menubar', { name: 'Application menu' })).toBeTruthy();
    await fireEvent.pointerDown(screen.getByRole('menuitem', { name: 'File' }), { button: 0, pointerType: 'mouse' });
    const items = await screen.findAllByRole('menuitem', { name: /New Window|Settings|Quit/ });
    expect(items.map((item) => item.textContent?.replace(/\s+/g, ' ').trim())).toEqual([
      'New Window Ctrl+N',
      'Settings Ctrl+,',
      'Quit Ctrl+Q'
    ]);
  });

  it('runs File > Settings at once, and gives Edit > Copy the focus of the page first', async () => {
    const session = chromeSession();
    const field = document.createElement('input');
    document.body.append(field);
    const stopFollowing = session.focus.follow();
    field.focus();
    let focusedThen: Element | null = null;
    const execCommand = vi.fn(() => {
      focusedThen = document.activeElement;
      return true;
    });
    Object.defineProperty(document, 'execCommand', { value: execCommand, configurable: true });
    render(TitlebarMenus);

    await choose('File', 'Settings');
    expect(goto).toHaveBeenCalledWith('/settings');

    await choose('Edit', 'Copy');
    await vi.waitFor(() => expect(execCommand).toHaveBeenCalledWith('copy'));
    expect(focusedThen).toBe(field);
    // The caret stays in the field afterwards instead of going to the menu's trigger.
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(document.activeElement).toBe(field);
    stopFollowing();
  });
});
