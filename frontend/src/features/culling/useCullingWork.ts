// Starts the culling workflow's background logic while the main layout is
// shown: coordinator, events, rating queue, actions, keyboard controller and
// workspace autosave and restore.
import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { invoke, listen, services } from '../../bridge';
import { toast } from '../../components/toast';
import { loadPreferences, PREFERENCES_KEY, DEFAULT_PREFERENCES, type AppPreferences } from '../../queries/preferences';
import { DEFAULT_BINDINGS, shortcutsQuery, SHORTCUTS_KEY, type ShortcutBinding } from '../../queries/shortcuts';
import { offersClientFilter, useClientSelectionStore } from '../../stores/clientSelection';
import { useBurstStore } from '../../stores/bursts';
import { useCompareStore } from '../../stores/compare';
import { useCullingStore } from '../../stores/culling';
import { useSelectionStore } from '../../stores/selection';
import { useTaskStore } from '../../stores/tasks';
import { useUiStore } from '../../stores/ui';
import { clientPicksSourceOf } from '../proofing/filter/clientFilter';
import { appOpenedPhotos, stepToNextOpened } from '../library/openedPhotos';
import { offerPhotoSubfolders } from '../library/photoSubfolders';
import { importFolder, scanFolder } from '../library/useImportFolder';
import { writeFolderSidecars } from '../library/writeFolderSidecars';
import { startCullingCoordinator } from './logic/coordinator';
import { exportKeeps } from './logic/exportKeeps';
import { registerBurstActions } from './logic/burstActions';
import { startBurstLoader } from './logic/burstLoader';
import { prioritizeComparedPreviews, registerCompareActions } from './logic/compare';
import { registerCullingActions, type CullingActionDeps } from './logic/cullingActions';
import { shownStacks } from './logic/shownStacks';
import { listenToCullingEvents } from './logic/events';
import { recheckAssetFile } from './logic/fileChecks';
import { startKeyboardController } from './logic/keyboardController';
import { startRatingQueue } from './logic/ratingQueue';
import { startSelectionFollower } from './logic/selecting';
import { startWorkspaceAutosave, startWorkspaceRestore } from './logic/workspace';

export function useCullingWork(): void {
  const client = useQueryClient();
  const { t } = useTranslation();
  // The texts follow the language in force without restarting the work.
  const translate = useRef(t);
  translate.current = t;
  useEffect(() => {
    const tr = ((...args: Parameters<typeof t>) => translate.current(...args)) as typeof t;
    const store = useCullingStore;
    const autosave = startWorkspaceAutosave(store, invoke);
    const ratings = startRatingQueue({
      store,
      invoke,
      tellNotRated: (count) => toast.error(tr('toast.error.ratingsNotStored', { count })),
      slowReason: () => tr('rating.catalogueNotAnswering'),
      // The ratings still queued are in the recovery record before the window
      // goes, also when the last write cannot end in time.
      onWindowClosing: (write) =>
        services().window.onClosing(() => Promise.all([autosave.saveNow(), write()]).then(autosave.settled)),
    });
    void client.prefetchQuery(shortcutsQuery());
    const bursts = useBurstStore;
    const stacks = () => shownStacks(store.getState(), bursts.getState());
    const actionDeps: CullingActionDeps = {
      store,
      selection: useSelectionStore,
      client,
      stacks,
      flushRatings: () => ratings.flush(),
      rescanFolder: (folderId) => scanFolder(folderId, client, tr('toast.error.scanFailed')),
      writeFolderSidecars: (folderId) => writeFolderSidecars(folderId, tr),
      importFolder: () =>
        importFolder(client, { scanFailed: tr('toast.error.scanFailed'), importFailed: tr('toast.error.importFolder') }),
      exportKeeps: (folderId) =>
        exportKeeps(folderId, {
          invoke,
          listen,
          services: services(),
          tasks: () => useTaskStore.getState(),
          toast: {
            success: (title, options) => toast.success(title, options),
            error: (title, description) => toast.error(title, { description }),
          },
          t: tr,
        }),
      tellRatingChange: (fileName, from, to, photos) =>
        toast.info(
          tr('toast.info.ratingChanged', {
            file: photos > 1 ? tr('grid.photos', { count: photos }) : fileName,
            from: tr(`rating.word.${from}`),
            to: tr(`rating.word.${to}`),
          }),
          { id: 'rating-change' },
        ),
      offersClientFilter: (folderId) => offersClientFilter(useClientSelectionStore.getState().byFolderId[folderId]),
      stepElsewhere: () => stepToNextOpened(appOpenedPhotos(services())),
      tellNothingToRate: () => toast.info(tr('compare.nothingToRate'), { id: 'compare-nothing-to-rate' }),
    };
    const stops = [
      startCullingCoordinator({
        store,
        client,
        invoke,
        sources: [clientPicksSourceOf({ selections: useClientSelectionStore, run: invoke })],
      }),
      startSelectionFollower({ culling: store, selection: useSelectionStore }),
      startBurstLoader({ culling: store, bursts, client, invoke, listen }),
      listenToCullingEvents({
        store,
        client,
        listen,
        tasks: () => useTaskStore.getState(),
        toastSuccess: (title, description) => toast.success(title, { description }),
        toastWarning: (title, description) => toast.warning(title, { description }),
        t: tr,
        onNothingFound: (folderId) =>
          void offerPhotoSubfolders(folderId, {
            invoke,
            services,
            client,
            toast: {
              success: (title, description) => toast.success(title, { description }),
              error: (title, description) => toast.error(title, { description }),
            },
            t: tr,
          }),
        recheckFile: (assetId, gone) => void recheckAssetFile(assetId, { store, invoke }, gone),
      }),
      ratings.stop,
      // The back end says this once per folder: a card that takes no
      // sidecars is shown once, not per photo; the ratings are kept.
      listen('sidecar://failed', ({ folder, message }) =>
        toast.error(tr('toast.error.sidecarsFailed', { folder }), { description: message }),
      ),
      registerCullingActions(actionDeps),
      registerBurstActions({ ...actionDeps, bursts, stacks, openCompare: (ids) => void useCompareStore.getState().openCompare(ids) }),
      registerCompareActions({
        store,
        selection: useSelectionStore,
        tellNothingToCompare: () => toast.info(tr('compare.needsTwo'), { id: 'compare-needs-two' }),
      }),
      prioritizeComparedPreviews(store, invoke),
      startKeyboardController({
        bindings: () => client.getQueryData<ShortcutBinding[]>(SHORTCUTS_KEY) ?? DEFAULT_BINDINGS,
        detailViewOpen: () => useUiStore.getState().detailViewOpen,
        cullingView: () => useUiStore.getState().cullingView,
        workflow: () => useUiStore.getState().activeWorkflow,
      }),
      autosave.stop,
      startWorkspaceRestore({
        store,
        invoke,
        restoreEnabled: async () => {
          const preferences =
            client.getQueryData<AppPreferences>(PREFERENCES_KEY) ??
            (await client.fetchQuery({
              queryKey: PREFERENCES_KEY,
              queryFn: () => loadPreferences().catch(() => DEFAULT_PREFERENCES),
            }));
          return preferences?.restore_workspace_on_startup ?? true;
        },
      }),
    ];
    return () => stops.forEach((stop) => stop());
  }, [client]);
}
