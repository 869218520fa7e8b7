// Looking a person up by the e-mail address being typed. Every change cancels the lookup still
// waiting or running; an address-shaped text is looked up once typing has paused. A result belongs
// to one address, so it goes as soon as the address changes.

import { lookupUser, type Fetcher, type LookupUser } from './api';
import { looksLikeEmail } from './email-shape';

export type LookupState = 'idle' | 'looking' | 'done';

export const LOOKUP_HINTS = {
  enter: "Enter user's email to lookup existing users",
  looking: 'Looking for user...',
  inProject: 'User is already in this project',
  exists: 'This person already exists, select an organisation to add them',
  fresh: 'New person - please provide details'
} as const;

export interface LookupResult {
  email: string;
  exists: boolean;
  alreadyInProject: boolean;
  user: LookupUser | null;
  organisationIds: string[];
}

export interface EmailLookupOptions {
  organisationId: string;
  projectId?: string;
  fetch?: Fetcher;
  /** How long typing must pause before the lookup goes, in milliseconds. */
  delay?: number;
}

export const LOOKUP_DELAY_MS = 500;

function readResult(email: string, body: Record<string, unknown>): LookupResult {
  const user = body.user && typeof body.user === 'object' && typeof (body.user as LookupUser).id === 'string' ? (body.user as LookupUser) : null;
  const memberships = Array.isArray(body.organisationMemberships) ? body.organisationMemberships : [];
  return {
    email,
    exists: body.exists === true && user !== null,
    alreadyInProject: body.alreadyInProject === true,
    user,
    organisationIds: memberships
      .map((membership) => (membership as { organisationId?: unknown })?.organisationId)
      .filter((id): id is string => typeof id === 'string')
  };
}

export class EmailLookup {
  state = $state<LookupState>('idle');
  result = $state.raw<LookupResult | null>(null);
  /** The organisation the lookup asks about; a wizard moves it to the organisation it created. */
  organisationId: string;
  projectId: string | undefined;

  readonly #fetch: Fetcher | undefined;
  readonly #delay: number;
  #timer: ReturnType<typeof setTimeout> | undefined;
  #controller: AbortController | undefined;
  /** The address of the current result or of the lookup on its way. */
  #email = '';

  constructor(options: EmailLookupOptions) {
    this.organisationId = options.organisationId;
    this.projectId = options.projectId;
    this.#fetch = options.fetch;
    this.#delay = options.delay ?? LOOKUP_DELAY_MS;
  }

  get hint(): string {
    if (this.state === 'looking') return LOOKUP_HINTS.looking;
    if (this.state === 'idle') return LOOKUP_HINTS.enter;
    if (this.result?.alreadyInProject) return LOOKUP_HINTS.inProject;
    if (this.result?.exists) return LOOKUP_HINTS.exists;
    return LOOKUP_HINTS.fresh;
  }

  /** The e-mail field changed. */
  input(text: string): void {
    const email = text.trim();
    // Spaces around the same address change nothing.
    if (email !== '' && email === this.#email && this.state !== 'idle') return;
    this.#stop();
    this.#email = '';
    this.result = null;
    if (!looksLikeEmail(email)) {
      this.state = 'idle';
      return;
    }
    this.#email = email;
    this.state = 'looking';
    this.#timer = setTimeout(() => {
      this.#timer = undefined;
      void this.#run(email);
    }, this.#delay);
  }

  /** Drops the lookup waiting or running; a result already there stays. */
  cancel(): void {
    this.#stop();
    if (this.state === 'looking') {
      this.#email = '';
      this.state = 'idle';
    }
  }

  /** Back to the start: nothing waiting, no result. */
  reset(): void {
    this.#stop();
    this.#email = '';
    this.result = null;
    this.state = 'idle';
  }

  #stop(): void {
    clearTimeout(this.#timer);
    this.#timer = undefined;
    this.#controller?.abort();
    this.#controller = undefined;
  }

  async #run(email: string): Promise<void> {
    const controller = new AbortController();
    this.#controller = controller;
    let result: LookupResult | null = null;
    try {
      const reply = await lookupUser(
        { email, organisationId: this.organisationId, projectId: this.projectId },
        { signal: controller.signal, fetch: this.#fetch }
      );
      if (controller.signal.aborted) return;
      if (reply.ok && reply.body?.success === true) result = readResult(email, reply.body as Record<string, unknown>);
      else console.warn(`[directory] The e-mail lookup answered ${reply.status}`);
    } catch (error) {
      if (controller.signal.aborted) return;
      console.error('[directory] The e-mail lookup failed:', error);
    }
    if (this.#controller !== controller) return;
    this.#controller = undefined;
    this.result = result;
    this.state = 'done';
  }
}
