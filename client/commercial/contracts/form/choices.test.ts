import { describe, expect, it } from 'vitest';
import { textOrNull } from './choices';

describe('optional contract text', () => {
  it('is sent trimmed, and as null when only spaces were typed', () => {
    expect(textOrNull('  EOM 30 ')).toBe('EOM 30');
    expect(textOrNull('   ')).toBeNull();
    expect(textOrNull('')).toBeNull();
  });
});
