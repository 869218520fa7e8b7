import { getServiceOrigin } from '$foundation/platform/origin';
import { getPlatform } from '$foundation/platform/platform';

export function logDiagnostics(): void {
  const platform = getPlatform();
  const origin = getServiceOrigin() || '(same origin)';
  console.info(`[ostrel] platform=${platform} service=${origin} page=${location.origin}`);
}
