// Test stand-ins for the pairing view: dependencies with scripted command
// answers and a small scan result.
import { vi, type Mock } from 'vitest';
import type { PairScanResult } from '../../records/workflows';
import { fakeServices, type FakeServices } from '../../testing/fakeServices';
import type { PairingDeps } from './workflow';

export interface FakePairingDeps extends PairingDeps {
  fakes: FakeServices;
  invoke: Mock<(command: string, args?: object) => Promise<unknown>> & PairingDeps['invoke'];
  toast: {
    success: Mock<PairingDeps['toast']['success']>;
    error: Mock<PairingDeps['toast']['error']>;
  };
}

/** Dependencies whose commands answer through `answer` (a rejection is the command's error). */
export function fakePairingDeps(answer: (command: string, args: unknown) => unknown = () => undefined): FakePairingDeps {
  const fakes = fakeServices();
  return {
    fakes,
    invoke: vi.fn(async (command: string, args?: object) => answer(command, args)) as FakePairingDeps['invoke'],
    services: () => fakes,
    toast: { success: vi.fn<PairingDeps['toast']['success']>(), error: vi.fn<PairingDeps['toast']['error']>() },
    t: (key, values) => (values && 'count' in values ? `${key}:${String(values.count)}` : key),
  };
}

/** Three JPEG references: two with a RAW, one without; the middle one is missing. */
export const SCAN: PairScanResult = {
  direction: 'jpeg_to_raw',
  rawDir: '/raw',
  jpegDir: '/jpeg',
  matchedCount: 2,
  missingCount: 1,
  totalReference: 3,
  items: [
    { stem: 'a', status: 'matched', referencePath: '/jpeg/a.jpg', referenceName: 'a.jpg', matchPath: '/raw/a.cr3', matchName: 'a.cr3' },
    { stem: 'b', status: 'missing', referencePath: '/jpeg/b.jpg', referenceName: 'b.jpg' },
    { stem: 'c', status: 'matched', referencePath: '/jpeg/c.jpg', referenceName: 'c.jpg', matchPath: '/raw/c.nef', matchName: 'c.nef' },
  ],
};
