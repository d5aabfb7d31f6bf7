// Cards as they come and go: the list from the shell, each new card counted
// (photos and bytes, through the ingest's own plan) and announced with a
// desktop notification; "Eject card".
import type { Invoke, ShellServices } from '../../bridge';
import { toast } from '../../components/toast';
import { errorText } from '../../lib/errors';
import { useCardStore, type FoundCard } from './cardStore';
import { bytesText } from './ingestOptions';
import { useIngestStore } from './ingestStore';
import type { Translate } from '../../i18n/translate';

export interface CardWatchDeps {
  services: ShellServices;
  invoke: Invoke;
  t: Translate;
}

/** "Card: EOS_DIGITAL (612 photos, 14.3 GB)", or "Card: EOS_DIGITAL" until counted. */
export function cardText(t: Translate, card: FoundCard): string {
  return card.photos === undefined
    ? t('cards.entry', { label: card.label })
    : t('cards.entryCounted', { label: card.label, count: card.photos, size: bytesText(card.bytes ?? 0) });
}

/**
 * Counts the photos on `card` with a plan that skips nothing; the plan needs
 * a destination, so the remembered one is named, or the app's data folder
 * (a plan writes nothing).
 */
async function countCard(invoke: Invoke, card: FoundCard): Promise<Pick<FoundCard, 'photos' | 'bytes'>> {
  const destination = useIngestStore.getState().choices.destination || (await invoke('get_app_data_path'));
  const plan = await invoke('plan_ingest', {
    options: { sources: [{ path: card.path, label: card.label }], destination, skipIngested: false, includeVideos: false },
  });
  return { photos: plan.photos, bytes: plan.bytes };
}

/**
 * Follows the shell's cards until the returned function is called. Cards
 * already there at the start are listed without a notification; each card
 * that appears later is announced once it is counted.
 */
export function startCardWatch({ services, invoke, t }: CardWatchDeps): () => void {
  let first = true;
  let stopped = false;
  const look = async () => {
    const listed = await services.cards.list().catch((error: unknown) => {
      console.warn('Cannot list the cards:', error);
      return null;
    });
    if (!listed || stopped) return;
    const store = useCardStore.getState();
    const known = new Map(store.cards.map((card) => [card.path, card]));
    const arrived = listed.filter((card) => !known.has(card.path));
    store.setCards(listed.map((card) => known.get(card.path) ?? card));
    const announce = !first;
    first = false;
    for (const card of arrived) {
      const counted = await countCard(invoke, card).catch((error: unknown) => {
        console.warn(`Cannot count the photos on ${card.path}:`, error);
        return {};
      });
      if (stopped) return;
      useCardStore.getState().updateCard(card.path, counted);
      if (!announce) continue;
      const title = cardText(t, { ...card, ...counted });
      invoke('send_native_notification', { title, body: t('cards.notifyBody') }).catch(() => toast.info(title));
    }
  };
  void look();
  const stop = services.cards.onChanged(() => void look());
  return () => {
    stopped = true;
    stop();
  };
}

/** Ejects the card at `path`: a success toast, or an error toast with the reason. */
export async function ejectCard(services: ShellServices, path: string, t: Translate): Promise<void> {
  try {
    await services.cards.eject(path);
    toast.success(t('cards.ejected'));
  } catch (error) {
    toast.error(t('cards.ejectFailed'), { description: errorText(error) });
  }
}
