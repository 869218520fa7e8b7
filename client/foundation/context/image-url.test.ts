import { describe, expect, it } from 'vitest';
import { imagePath } from './image-url';

describe('imagePath', () => {
  it.each([
    [null, null],
    ['', null],
    ['  ', null],
    ['Building', null],
    ['https://cdn.example.com/logo.png', 'https://cdn.example.com/logo.png'],
    ['/api/organisations/image/organisations/o1/logo.png', '/api/organisations/image/organisations/o1/logo.png'],
    ['/api/projects/image/projects/p1/photo.jpg', '/api/projects/image/projects/p1/photo.jpg'],
    ['organisations/o1/logo.png', '/api/organisations/image/organisations/o1/logo.png'],
    ['projects/p1/logo.webp', '/api/projects/image/projects/p1/logo.webp'],
    ['misc/logo.png', '/api/organisations/image/misc/logo.png']
  ])('%j becomes %j', (value, expected) => {
    expect(imagePath(value)).toBe(expected);
  });
});
