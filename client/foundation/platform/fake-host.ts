// A stand-in for the desktop host's bridge object, for tests of code that calls the host.

type Handler = (args: Record<string, unknown>) => unknown;

export interface FakeHost {
  calls: { command: string; args: Record<string, unknown> }[];
  callbacks: Map<number, (payload: unknown) => void>;
  /** Calls a registered page function the way the host does. */
  run(id: number, payload: unknown): void;
  commands(): string[];
  remove(): void;
}

export function installFakeHost(handlers: Record<string, Handler> = {}, serviceOrigin?: string): FakeHost {
  const calls: FakeHost['calls'] = [];
  const callbacks = new Map<number, (payload: unknown) => void>();
  let nextId = 1;
  const bridge = {
    serviceOrigin,
    async invoke(command: string, args: Record<string, unknown> = {}) {
      calls.push({ command, args });
      const handler = handlers[command];
      // The host rejects with its error text, not an Error.
      if (!handler) throw `unknown command ${command}`;
      return handler(args);
    },
    transformCallback(callback: (payload: unknown) => void, once = false) {
      const id = nextId++;
      callbacks.set(id, (payload) => {
        if (once) callbacks.delete(id);
        callback(payload);
      });
      return id;
    },
    unregisterCallback(id: number) {
      callbacks.delete(id);
    }
  };
  (globalThis as Record<string, unknown>).__OSTREL__ = bridge;
  return {
    calls,
    callbacks,
    run(id, payload) {
      callbacks.get(id)?.(payload);
    },
    commands: () => calls.map((call) => call.command),
    remove() {
      delete (globalThis as Record<string, unknown>).__OSTREL__;
    }
  };
}
