import { describe, expect, it } from 'vitest';
import { errorText, thrownText } from './messages';

describe('errorText', () => {
  it.each([
    [{ message: 'Booking clashes', error: 'conflict' }, 'message', 'Booking clashes'],
    [{ error: 'conflict' }, 'message', 'conflict'],
    [{ message: '  ', error: '' }, 'message', 'Failed to update booking'],
    [{ success: false }, 'message', 'Failed to update booking'],
    [null, 'message', 'Failed to update booking'],
    ['<html>', 'message', 'Failed to update booking'],
    [{ message: 'Shown second', error: 'Shown first' }, 'error', 'Shown first'],
    [{ message: 'Only message' }, 'error', 'Only message']
  ] as const)('%j preferring %s reads %s', (body, prefer, expected) => {
    expect(errorText(body, 'Failed to update booking', prefer)).toBe(expected);
  });
});

describe('thrownText', () => {
  it.each([
    [new Error('Upload failed: 500'), 'Upload failed: 500'],
    ['url not allowed on the configured scope: x', 'url not allowed on the configured scope: x'],
    [new Error(''), 'Failed'],
    [undefined, 'Failed']
  ])('%s', (error, expected) => {
    expect(thrownText(error, 'Failed')).toBe(expected);
  });
});
