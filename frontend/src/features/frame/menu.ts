// The native application menu, described by the page and built by the
// shell: rebuilt in the current language after every language change.
import { describeAction } from '../../actions/catalogue';
import { ACTION } from '../../actions/ids';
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

/** The menu bar in the language of `t`: the product's submenu and View. */
export function describeMenu(t: Translate): MenuDescription {
  const appName = PRODUCT_NAME;
  return {
    submenus: [
      {
        label: PRODUCT_NAME,
        items: [
          actionItem(t, ACTION.about, { appName }),
          { kind: 'separator' },
          actionItem(t, ACTION.checkForUpdates),
          { kind: 'separator' },
          actionItem(t, ACTION.openPreferences),
          { kind: 'separator' },
          { kind: 'standard', role: 'hide', label: t('menu.hide', { appName }) },
          { kind: 'standard', role: 'hideOthers', label: t('menu.hideOthers') },
          { kind: 'standard', role: 'showAll', label: t('menu.showAll') },
          { kind: 'separator' },
          { kind: 'standard', role: 'quit', label: t('menu.quit', { appName }) },
        ],
      },
      {
        label: t('menu.view'),
        items: [actionItem(t, ACTION.toggleLeftSidebar), actionItem(t, ACTION.toggleRightSidebar)],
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
