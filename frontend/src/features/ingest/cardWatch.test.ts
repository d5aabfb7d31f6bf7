import { beforeEach, describe, expect, it, vi } from 'vitest';
import { toast } from '../../components/toast';
import { createStrings } from '../../i18n/setup';
import { fakeBackend, type FakeBackend } from '../../testing/fakeBackend';
import { fakeServices, type FakeServices } from '../../testing/fakeServices';
import { useCardStore } from './cardStore';
import { cardText, ejectCard, startCardWatch } from './cardWatch';
import { DEFAULT_CHOICES, useIngestStore } from './ingestStore';
import type { Translate } from '../../i18n/translate';

vi.mock('../../components/toast', () => ({ toast: { success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() } }));

const strings = createStrings('en');
const t = strings.t.bind(strings) as unknown as Translate;
const flush = async () => {
  for (let i = 0; i < 5; i++) await new Promise((resolve) => setTimeout(resolve, 0));
};
const eos = { path: '/media/ana/EOS_DIGITAL', label: 'EOS_DIGITAL', device: '/dev/sdb1' };
const nikon = { path: '/media/ana/NIKON', label: 'NIKON', device: '/dev/sdc1' };

describe('cards as they come and go', () => {
  let services: FakeServices;
  let backend: FakeBackend;
  let mounted: (typeof eos)[];

  beforeEach(() => {
    vi.mocked(toast.info).mockClear();
    useCardStore.setState({ cards: [] });
    useIngestStore.setState({ choices: { ...DEFAULT_CHOICES, destination: '/photos' } });
    services = fakeServices();
    mounted = [eos];
    vi.mocked(services.cards.list).mockImplementation(async () => mounted);
    backend = fakeBackend();
    backend.on('plan_ingest', ({ options }) =>
      (options as { sources: { path: string }[] }).sources[0]!.path === eos.path
        ? { photos: 612, bytes: 14_300_000_000 }
        : { photos: 1, bytes: 25_000_000 },
    );
    backend.on('send_native_notification', () => null);
    backend.on('get_app_data_path', () => '/home/ana/.local/share/com.loupewise.app');
  });

  const watch = async () => {
    const stop = startCardWatch({ services, invoke: backend.invoke as never, t });
    await flush();
    return stop;
  };

  it('counts a card there at the start without announcing it', async () => {
    await watch();
    expect(useCardStore.getState().cards).toEqual([{ ...eos, photos: 612, bytes: 14_300_000_000 }]);
    expect(backend.callsOf('plan_ingest')[0]).toEqual({
      options: { sources: [{ path: eos.path, label: 'EOS_DIGITAL' }], destination: '/photos', skipIngested: false, includeVideos: false },
    });
    expect(backend.callsOf('send_native_notification')).toEqual([]);
  });

  it('announces a card that appears, and drops one that goes away', async () => {
    await watch();
    mounted = [eos, nikon];
    services.announceCards();
    await flush();
    expect(backend.callsOf('send_native_notification')).toEqual([
      { title: 'Card: NIKON (1 photo, 25 MB)', body: 'Open the library dock to ingest it.' },
    ]);
    expect(backend.callsOf('plan_ingest')).toHaveLength(2);
    mounted = [nikon];
    services.announceCards();
    await flush();
    expect(useCardStore.getState().cards.map((card) => card.label)).toEqual(['NIKON']);
  });

  it('shows the notice in the window when the desktop notification fails', async () => {
    backend.on('send_native_notification', () => {
      throw 'Failed to send notification: no service';
    });
    mounted = [];
    await watch();
    mounted = [eos];
    services.announceCards();
    await flush();
    expect(toast.info).toHaveBeenCalledWith('Card: EOS_DIGITAL (612 photos, 14.3 GB)');
  });

  it('counts with the data folder as the destination when none is remembered', async () => {
    useIngestStore.setState({ choices: { ...DEFAULT_CHOICES } });
    await watch();
    expect(backend.callsOf('plan_ingest')[0]).toMatchObject({ options: { destination: '/home/ana/.local/share/com.loupewise.app' } });
  });

  it('names a card not yet counted by its label alone', () => {
    expect(cardText(t, eos)).toBe('Card: EOS_DIGITAL');
  });

  it('says why a card cannot be ejected', async () => {
    vi.mocked(services.cards.eject).mockRejectedValueOnce(new Error('Cannot eject the card: target is busy'));
    await ejectCard(services, eos.path, t);
    expect(toast.error).toHaveBeenCalledWith('Cannot eject the card', { description: 'Cannot eject the card: target is busy' });
  });
});
