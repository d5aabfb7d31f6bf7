import { describe, expect, it } from 'vitest';
import { findAction } from '../../actions/registry';
import type { MenuItem } from '../../bridge';
import { createStrings } from '../../i18n/setup';
import { registerCompareActions } from '../culling/logic/compare';
import { registerCullingActions } from '../culling/logic/cullingActions';
import { cullingDeps } from '../culling/logic/testing';
import { registerIngestActions } from '../ingest/actions';
import { registerOrderActions } from '../order/actions';
import { orderDeps } from '../order/testing';
import { registerProofingActions } from '../proofing/actions';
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
  it('has File, Edit, View and Help, in this order and with these accelerators', () => {
    const menu = describeMenu(en.t.bind(en));
    expect(menu.submenus.map((submenu) => [submenu.label, submenu.items.map(summary)])).toEqual([
      [
        'File',
        [
          'Import Folder [library.import] CmdOrCtrl+O',
          'Ingest from card… [library.ingest]',
          'Rescan folder [library.rescan]',
          '---',
          'Export keeps [library.exportKeeps] CmdOrCtrl+E',
          'Export client picks [proofing.exportClientPicks]',
          'Upload to website [proofing.upload]',
          '---',
          'Quit Loupewise (quit)',
        ],
      ],
      [
        'Edit',
        [
          'Undo Rating [rating.undo]',
          'Redo Rating [rating.redo]',
          '---',
          'Clear Rating [rating.clear]',
          '---',
          'No Stars [rating.stars0]',
          '1 Star [rating.stars1]',
          '2 Stars [rating.stars2]',
          '3 Stars [rating.stars3]',
          '4 Stars [rating.stars4]',
          '5 Stars [rating.stars5]',
          '---',
          'Red Label [label.red]',
          'Yellow Label [label.yellow]',
          'Green Label [label.green]',
          'Blue Label [label.blue]',
          'Purple Label [label.purple]',
          'No Label [label.none]',
          '---',
          'Preferences... [app.preferences] CmdOrCtrl+,',
        ],
      ],
      [
        'View',
        [
          'Show All Photos [filter.all]',
          'Show Keeps [filter.keep]',
          'Show Maybes [filter.maybe]',
          'Show Rejects [filter.reject]',
          'Show Unrated Photos [filter.unrated]',
          'Show Client Picks [filter.clientSelected]',
          '---',
          'Sort by File Name [view.sortByFileName]',
          'Sort by Capture Time [view.sortByCaptureTime]',
          'Sort by Sharpness [view.sortBySharpness]',
          '---',
          'Toggle Left Dock [view.toggleLeftDock] CmdOrCtrl+1',
          'Toggle Right Panel [panel.pinRight] CmdOrCtrl+2',
          'Pin Top Menu [view.toggleTopMenuPin]',
          '---',
          'Grid View [view.grid]',
          'Detail View [view.openDetail]',
          'Lock Zoom [view.lockZoom]',
          '---',
          'Compare [view.compare]',
          'Next Compare Pane [compare.nextPane]',
          'Previous Compare Pane [compare.prevPane]',
          'Lock Reference Pane [compare.lockReference]',
          'Make Active Photo the Reference [compare.promote]',
          'Sync Zoom in Compare [compare.syncZoom]',
        ],
      ],
      ['Help', ['Keyboard Shortcuts [app.shortcutSheet]', '---', 'Check for Updates... [app.checkForUpdates]', 'About Loupewise [app.about]']],
    ]);
  });

  it('names only actions the app registers', () => {
    const removers = [registerFrameActions(), registerCullingActions(cullingDeps()),
      registerCompareActions({ store: cullingDeps().store, tellNothingToCompare: () => {} }),
      registerProofingActions(), registerIngestActions(), registerOrderActions(orderDeps())];
    const ids = describeMenu(en.t.bind(en))
      .submenus.flatMap((submenu) => submenu.items)
      .flatMap((item) => (item.kind === 'action' ? [item.id] : []));
    for (const id of ids) expect(findAction(id), id).toBeDefined();
    removers.forEach((remove) => remove());
    expect(findAction(FRAME_ACTIONS[0]!.id)).toBeUndefined();
  });
});
