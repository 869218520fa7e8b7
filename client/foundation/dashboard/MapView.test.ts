// @vitest-environment jsdom
import { fireEvent, render, screen } from '@testing-library/svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { DashboardOrganisation } from './api';

const calls = vi.hoisted(() => ({ map: [] as unknown[][], fitBounds: [] as unknown[][], flyTo: [] as unknown[][], markers: [] as unknown[][] }));
const showError = vi.hoisted(() => vi.fn());

// A stand-in for Leaflet that records what the view asks of the map.
vi.mock('leaflet', () => {
  const chain = () => {
    const layer: Record<string, unknown> = {};
    for (const name of ['addTo', 'remove', 'bindPopup', 'on', 'update']) layer[name] = vi.fn(() => layer);
    layer.getPopup = () => layer;
    return layer;
  };
  const L = {
    divIcon: vi.fn(() => ({})),
    map: vi.fn((...args: unknown[]) => {
      calls.map.push(args);
      return {
        attributionControl: { setPrefix: vi.fn(), addAttribution: vi.fn() },
        invalidateSize: vi.fn(),
        remove: vi.fn(),
        fitBounds: vi.fn((...fit: unknown[]) => calls.fitBounds.push(fit)),
        flyTo: vi.fn((...fly: unknown[]) => calls.flyTo.push(fly))
      };
    }),
    geoJSON: vi.fn(chain),
    layerGroup: vi.fn(chain),
    marker: vi.fn((...args: unknown[]) => {
      calls.markers.push(args);
      return chain();
    }),
    latLngBounds: vi.fn((points: unknown) => ({ points }))
  };
  return { default: L, ...L };
});
vi.mock('leaflet/dist/leaflet.css', () => ({}));
vi.mock('$foundation/api/messages', async (original) => ({ ...(await original<typeof import('$foundation/api/messages')>()), showError }));

const { default: MapView } = await import('./MapView.svelte');

const organisations: DashboardOrganisation[] = [
  {
    id: 'o1',
    name: 'Harbour Builders',
    projects: [
      { projectId: 'p1', organisationId: 'o1', name: 'Quay Tower', location: { latitude: '-33.87', longitude: '151.21' } },
      { projectId: 'p2', organisationId: 'o1', name: 'Depot', location: { latitude: -37.81, longitude: 144.96 } },
      { projectId: 'p3', organisationId: 'o1', name: 'Nowhere', location: { latitude: 'n/a', longitude: '' } }
    ]
  }
];

beforeEach(() => {
  calls.map.length = 0;
  calls.fitBounds.length = 0;
  calls.flyTo.length = 0;
  calls.markers.length = 0;
  showError.mockReset();
  globalThis.ResizeObserver = class {
    observe() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
});

describe('MapView', () => {
  it('starts on the world view, then fits every placed project with a 50-pixel margin', async () => {
    render(MapView, { organisations });
    await vi.waitFor(() => expect(calls.fitBounds).toHaveLength(1));
    expect(calls.map[0][1]).toMatchObject({ center: [20, 0], zoom: 1 });
    expect(calls.markers.map(([position]) => position)).toEqual([
      [-33.87, 151.21],
      [-37.81, 144.96]
    ]);
    expect(calls.fitBounds[0][1]).toEqual({ padding: [50, 50], maxZoom: 15 });
    expect(screen.getByText('1 project without addresses. Add addresses in project settings to see them on the map.')).toBeTruthy();
  });

  it('flies to the device at zoom 14 over 1.5 seconds', async () => {
    Object.defineProperty(navigator, 'geolocation', {
      configurable: true,
      value: { getCurrentPosition: (success: PositionCallback) => success({ coords: { latitude: 1.5, longitude: 2.5 } } as GeolocationPosition) }
    });
    render(MapView, { organisations });
    await fireEvent.click(screen.getByRole('button', { name: 'Find my location' }));
    await vi.waitFor(() => expect(calls.flyTo).toHaveLength(1));
    expect(calls.flyTo[0]).toEqual([[1.5, 2.5], 14, { duration: 1.5 }]);
  });

  it('says why when the position cannot be had', async () => {
    Object.defineProperty(navigator, 'geolocation', {
      configurable: true,
      value: { getCurrentPosition: (_: PositionCallback, failure: PositionErrorCallback) => failure({ code: 1 } as GeolocationPositionError) }
    });
    render(MapView, { organisations });
    await fireEvent.click(screen.getByRole('button', { name: 'Find my location' }));
    await vi.waitFor(() => expect(showError).toHaveBeenCalledOnce());
    expect(calls.flyTo).toHaveLength(0);
  });
});
