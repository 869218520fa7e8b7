import { hostBridge } from './platform';

// Calls a host command (`plugin:{service}|{command}`). Rejects with the host's error text when the
// host refuses or fails the call, and outside the desktop build.
export async function invoke<T = unknown>(
  command: string,
  args: Record<string, unknown> = {},
  options?: unknown
): Promise<T> {
  const bridge = hostBridge();
  if (!bridge) throw new Error('The desktop host is not available');
  return (await bridge.invoke(command, args, options)) as T;
}
