// Characters that break storage keys, URLs or file systems become dashes.
const UNSAFE = /[#%&{}\\<>*?/$!'":@+`|=]/g;

export function sanitizeFileName(name: string): string {
  return name.replace(/\s+/g, '-').replace(UNSAFE, '-').replace(/-+/g, '-');
}
