import { nanoid } from 'nanoid';

/** 21 characters of the URL-safe alphabet, drawn from the cryptographic random source. */
export function randomId(): string {
  return nanoid();
}
