import { describe, expect, it } from 'vitest';
import { findAction } from '../../actions/registry';
import type { MenuItem } from '../../bridge';
import { createStrings } from '../../i18n/setup';
import { FRAME_ACTIONS, registerFrameActions } from './actions';
import { describeMenu } from './menu';

const en = createStrings('en');

function summary(item: MenuItem): string {
  switch (item.kind) {
    case 'separator':
      return '---';
    case 'action':
      return `${item.label} [${item.id}]${item.accelerator ? ` ${item.accelerator}` : ''}`;
    case 'standard':
      return `${item.label} (${item.role})`;
    case 'submenu':
      return `${item.label} >`;
  }
}

describe('the application menu', () => {
  it('has the product submenu and View, in this order and with these accelerators', () => {
    const menu = describeMenu(en.t.bind(en));
    expect(menu.submenus.map((submenu) => [submenu.label, submenu.items.map(summary)])).toEqual([
      [
        'Loupewise',
        [
          'About Loupewise [app.about]',
          '---',
          'Check for Updates... [app.checkForUpdates]',
          '---',
          'Preferences... [app.preferences] CmdOrCtrl+,',
          '---',
          'Hide Loupewise (hide)',
          'Hide Others (hideOthers)',
          'Show All (showAll)',
          '---',
          'Quit Loupewise (quit)',
        ],
      ],
      [
        'View',
        [
          'Toggle Left Dock [view.toggleLeftSidebar] CmdOrCtrl+1',
          'Toggle Right Panel [view.toggleRightSidebar] CmdOrCtrl+2',
        ],
      ],
    ]);
  });

  it('names only actions the shell registers', () => {
    const remove = registerFrameActions();
    const ids = describeMenu(en.t.bind(en))
      .submenus.flatMap((submenu) => submenu.items)
      .flatMap((item) => (item.kind === 'action' ? [item.id] : []));
    for (const id of ids) expect(findAction(id), id).toBeDefined();
    remove();
    expect(findAction(FRAME_ACTIONS[0]!.id)).toBeUndefined();
  });
});
