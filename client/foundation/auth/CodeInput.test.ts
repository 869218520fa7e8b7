// @vitest-environment jsdom
import { fireEvent, render, screen } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import CodeInput from './CodeInput.svelte';

const cells = () => screen.getAllByRole('textbox') as HTMLInputElement[];

describe('CodeInput', () => {
  it('submits once when the sixth digit is typed, moving along the cells', async () => {
    const oncomplete = vi.fn();
    render(CodeInput, { oncomplete });
    for (const [index, digit] of [...'482913'].entries()) {
      await fireEvent.input(cells()[index], { target: { value: digit } });
    }
    expect(document.activeElement).toBe(cells()[5]);
    // The same last digit reported again (a second input event) does not submit twice.
    await fireEvent.input(cells()[5], { target: { value: '3' } });
    expect(oncomplete).toHaveBeenCalledOnce();
    expect(oncomplete).toHaveBeenCalledWith('482913');
  });

  it('fills every cell from a pasted code and submits it once', async () => {
    const oncomplete = vi.fn();
    render(CodeInput, { oncomplete });
    await fireEvent.paste(cells()[2], { clipboardData: { getData: () => ' 12 34 56 ' } });
    expect(cells().map((cell) => cell.value)).toEqual([...'123456']);
    expect(oncomplete).toHaveBeenCalledExactlyOnceWith('123456');
  });

  it('steps back with Backspace from an empty cell and names each cell', async () => {
    render(CodeInput, { error: 'Invalid or expired verification code' });
    await fireEvent.input(cells()[0], { target: { value: '7' } });
    await fireEvent.keyDown(cells()[1], { key: 'Backspace' });
    expect(cells()[0].value).toBe('');
    expect(document.activeElement).toBe(cells()[0]);
    expect(screen.getByRole('group', { name: 'Verification code' })).toBeTruthy();
    expect(screen.getByLabelText('Digit 1 of 6').getAttribute('aria-describedby')).toBe(
      screen.getByText('Invalid or expired verification code').id
    );
  });
});
