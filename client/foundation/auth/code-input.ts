// The six-cell verification code: what a cell keeps, what a paste fills, and when the form submits
// by itself.

export const CODE_LENGTH = 6;

/** Digits only, at most six: what is left of typed or pasted text. */
export function codeDigits(text: string): string {
  return text.replace(/\D/g, '').slice(0, CODE_LENGTH);
}

/**
 * Submits once per completed code. The sixth digit arrives through more than one path (the input
 * event, the paste, the value changing), and a code that failed must not be re-sent until the
 * user changes it.
 */
export function createAutoSubmitGuard() {
  let armed = true;
  return {
    /** True exactly when this code should be submitted now. */
    shouldSubmit(code: string, submitting: boolean): boolean {
      if (code.length < CODE_LENGTH) {
        armed = true;
        return false;
      }
      if (!armed || submitting) return false;
      armed = false;
      return true;
    }
  };
}
