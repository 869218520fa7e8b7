// @vitest-environment jsdom
import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import SearchBox from './SearchBox.svelte';

function open(value = '') {
  const onChange = vi.fn();
  const onCommit = vi.fn();
  const view = render(SearchBox, { value, onChange, onCommit });
  return { onChange, onCommit, view };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('the register search box', () => {
  it('filters at once and writes the address 300 ms after the last keystroke', async () => {
    const { onChange, onCommit, view } = open();
    await fireEvent.click(screen.getByRole('button', { name: 'Search' }));
    const box = screen.getByRole('searchbox', { name: 'Search' });
    await fireEvent.input(box, { target: { value: 'pu' } });
    await view.rerender({ value: 'pu' });
    vi.advanceTimersByTime(200);
    await fireEvent.input(box, { target: { value: 'pump' } });
    expect(onChange).toHaveBeenLastCalledWith('pump');
    vi.advanceTimersByTime(299);
    expect(onCommit).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(onCommit).toHaveBeenCalledExactlyOnceWith('pump');
  });

  it('clears and collapses on Escape', async () => {
    const { onChange, onCommit } = open('pump');
    await fireEvent.keyDown(screen.getByRole('searchbox', { name: 'Search' }), { key: 'Escape' });
    expect(onChange).toHaveBeenLastCalledWith('');
    expect(onCommit).toHaveBeenLastCalledWith('');
  });

  it('collapses an empty box 150 ms after it is left', async () => {
    open();
    await fireEvent.click(screen.getByRole('button', { name: 'Search' }));
    const box = screen.getByRole('searchbox', { name: 'Search' });
    box.blur();
    await fireEvent.blur(box);
    await vi.advanceTimersByTimeAsync(149);
    expect(screen.queryByRole('searchbox')).not.toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(screen.queryByRole('searchbox')).toBeNull();
    expect(screen.getByRole('button', { name: 'Search' })).toBeTruthy();
  });
});
