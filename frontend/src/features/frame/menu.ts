// The native application menu, described by the page and built by the
// shell: rebuilt in the current language after every language change.
import { describeAction } from '../../actions/catalogue';
import { ACTION, COMPARE_ACTION, CULLING_ACTION, INGEST_ACTION, ORDER_ACTION, PROOFING_ACTION } from '../../actions/ids';
import { runAction } from '../../actions/registry';
import type { MenuDescription, MenuItem, ShellServices } from '../../bridge';
import { PRODUCT_NAME } from '../../config/app';
import type { Strings } from '../../i18n/setup';

type Translate = Strings['t'];

/** The menu item of the action `id`, labelled and keyed as the action catalogue says. */
function actionItem(t: Translate, id: string, values: Record<string, string> = {}): MenuItem {
  const action = describeAction(id);
  if (!action?.menu) throw new Error(`The menu shows no action ${id}`);
  const accelerator = action.menu.accelerator;
  return { kind: 'action', id, label: t(action.menu.label ?? action.label, values), ...(accelerator ? { accelerator } : {}) };
}

const separator: MenuItem = { kind: 'separator' };

/** The menu bar in the language of `t`: File, Edit, View and Help. */
export function describeMenu(t: Translate): MenuDescription {
  const appName = PRODUCT_NAME;
  const items = (...ids: string[]) => ids.map((id) => actionItem(t, id, { appName }));
  return {
    submenus: [
      {
        label: t('menu.file'),
        items: [
          ...items(CULLING_ACTION.importFolder, INGEST_ACTION.fromCard, CULLING_ACTION.rescan),
          separator,
          ...items(CULLING_ACTION.exportKeeps, PROOFING_ACTION.exportClientPicks, PROOFING_ACTION.upload),
          separator,
          { kind: 'standard', role: 'quit', label: t('menu.quit', { appName }) },
        ],
      },
      {
        label: t('menu.edit'),
        items: [
          ...items(CULLING_ACTION.undo, CULLING_ACTION.redo),
          separator,
          ...items(CULLING_ACTION.clear),
          separator,
          ...items(
            CULLING_ACTION.stars0,
            CULLING_ACTION.stars1,
            CULLING_ACTION.stars2,
            CULLING_ACTION.stars3,
            CULLING_ACTION.stars4,
            CULLING_ACTION.stars5,
          ),
          separator,
          ...items(
            CULLING_ACTION.labelRed,
            CULLING_ACTION.labelYellow,
            CULLING_ACTION.labelGreen,
            CULLING_ACTION.labelBlue,
            CULLING_ACTION.labelPurple,
            CULLING_ACTION.labelNone,
          ),
          separator,
          ...items(ACTION.openPreferences),
        ],
      },
      {
        label: t('menu.view'),
        items: [
          ...items(
            CULLING_ACTION.filterAll,
            CULLING_ACTION.filterKeep,
            CULLING_ACTION.filterMaybe,
            CULLING_ACTION.filterReject,
            CULLING_ACTION.filterUnrated,
            CULLING_ACTION.filterClient,
          ),
          separator,
          ...items(ORDER_ACTION.sortByFileName, ORDER_ACTION.sortByCaptureTime, ORDER_ACTION.sortBySharpness),
          separator,
          ...items(ACTION.toggleLeftDock, ACTION.toggleRightPanelPin, ACTION.toggleTopMenuPin),
          separator,
          ...items(CULLING_ACTION.grid, CULLING_ACTION.openDetail, CULLING_ACTION.lockZoom),
          separator,
          ...items(
            COMPARE_ACTION.toggle,
            COMPARE_ACTION.nextPane,
            COMPARE_ACTION.prevPane,
            COMPARE_ACTION.lockReference,
            COMPARE_ACTION.promote,
            COMPARE_ACTION.syncZoom,
          ),
        ],
      },
      {
        label: t('menu.help'),
        items: [...items(ACTION.shortcutSheet), separator, ...items(ACTION.checkForUpdates, ACTION.about)],
      },
    ],
  };
}

/** Sends the menu in the table's current language to the shell; a failure is logged and nothing more. */
export async function buildMenu(services: ShellServices, table: Strings): Promise<void> {
  try {
    await services.menu.set(describeMenu(table.t.bind(table)));
  } catch (error) {
    console.error('Cannot build the application menu:', error);
  }
}

/**
 * Builds the menu now and again on every language change, and runs the
 * action of each activated item. Returns the function that stops both.
 */
export function installMenu(services: ShellServices, table: Strings): () => void {
  const rebuild = () => void buildMenu(services, table);
  rebuild();
  table.on('languageChanged', rebuild);
  const stopActions = services.menu.onAction((id) => void runAction(id));
  return () => {
    table.off('languageChanged', rebuild);
    stopActions();
  };
}
