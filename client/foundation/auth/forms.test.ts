import { describe, expect, it } from 'vitest';
import { newPasswordSchema, replyFieldErrors, signInSchema, validate, verificationSchema, profileNameSchema } from './forms';

const EMAIL = 'site.manager@example.com';

describe('the password rule', () => {
  it.each([
    ['', 'Password must be at least 8 characters'],
    ['Ab1!', 'Password must be at least 8 characters'],
    ['lowercase1!', 'Password must contain at least one uppercase letter'],
    ['UPPERCASE1!', 'Password must contain at least one lowercase letter'],
    ['NoDigitsHere!', 'Password must contain at least one number'],
    ['Letters4ndDigits', 'Password must contain at least one special character'],
    ['Spaced Out1', null],
    ['Strong#Pass1', null]
  ])('%j → %s', (password, first) => {
    const errors = validate(signInSchema, { email: EMAIL, password });
    expect(errors?.password?.[0] ?? null).toBe(first);
  });

  it('lists every broken requirement in order', () => {
    expect(validate(signInSchema, { email: EMAIL, password: 'abc' })?.password).toEqual([
      'Password must be at least 8 characters',
      'Password must contain at least one uppercase letter',
      'Password must contain at least one number',
      'Password must contain at least one special character'
    ]);
  });

  it('leaves the special character out of the reset form, and checks the confirmation even then', () => {
    expect(validate(newPasswordSchema, { password: 'Letters4ndDigits', confirmPassword: 'Letters4ndDigits' })).toBeNull();
    expect(validate(newPasswordSchema, { password: 'short', confirmPassword: 'other' })).toMatchObject({
      password: ['Password must be at least 8 characters', 'Password must contain at least one uppercase letter', 'Password must contain at least one number'],
      confirmPassword: ["Passwords don't match"]
    });
  });
});

describe('the other fields', () => {
  it.each([
    [signInSchema, { email: 'not-an-address', password: 'Strong#Pass1' }, { email: ['Invalid email address'] }],
    [verificationSchema, { token: '12345' }, { token: ['Verification code must be 6 digits'] }],
    [verificationSchema, { token: '123456' }, null],
    [profileNameSchema, { firstName: ' A ', lastName: 'Lee' }, { firstName: ['Must be at least 2 characters'] }]
  ])('%#', (schema, values, errors) => {
    expect(validate(schema, values)).toEqual(errors);
  });
});

describe('replyFieldErrors', () => {
  const fields = ['email', 'password'];
  it.each([
    ['first message of each named field', { form: { errors: { password: ['too weak', 'second'], email: ['taken'] } } }, { password: 'too weak', email: 'taken' }],
    ['a field the form does not show goes to the fallback', { form: { errors: { token: ['This reset link is invalid or has expired'] } } }, { email: 'This reset link is invalid or has expired' }],
    ['a plain error on the fallback field', { success: false, error: 'Invalid email or password' }, { email: 'Invalid email or password' }],
    ['an empty form falls back to the error', { form: { errors: {} }, error: 'Too many requests. Please try again later.' }, { email: 'Too many requests. Please try again later.' }]
  ])('%s', (_, reply, shown) => {
    expect(replyFieldErrors(reply, fields, 'email')).toEqual(shown);
  });
});
