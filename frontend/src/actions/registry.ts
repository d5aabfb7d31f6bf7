// One registry of actions by id. The native menu, the keyboard controller
// and the command palette all run actions from here, so one id does the
// same thing wherever it is triggered.

export interface Action {
  /** A dotted command id ("app.preferences", "view.toggleLeftDock"). */
  id: string;
  /** Does the action; a returned promise is awaited by runAction. */
  run(): void | Promise<void>;
}

const actions = new Map<string, Action>();

/** Adds `action`, replacing any action with the same id; returns a function that removes it again. */
export function registerAction(action: Action): () => void {
  actions.set(action.id, action);
  return () => {
    if (actions.get(action.id) === action) actions.delete(action.id);
  };
}

/** The action with `id`, if any. */
export function findAction(id: string): Action | undefined {
  return actions.get(id);
}

/**
 * Runs the action with `id`. Resolves to false when no action has that id;
 * a failing action is logged and resolves to true (it did run).
 */
export async function runAction(id: string): Promise<boolean> {
  const action = actions.get(id);
  if (!action) {
    console.error(`No action with the id ${id}`);
    return false;
  }
  try {
    await action.run();
  } catch (error) {
    console.error(`The action ${id} failed:`, error);
  }
  return true;
}
