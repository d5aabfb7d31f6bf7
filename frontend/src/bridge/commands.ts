// The page's typed commands: every command of the back end with its
// arguments, its answer and its error value, so that a call names a real
// command, passes the keys the back end decodes and reads the answer as it
// comes. The map itself (commandMap.ts) is generated from the declarations
// the core's command table is generated from.
import type { Commands, NoArgs } from './commandMap';

export type { Command, Commands, NoArgs } from './commandMap';

export type CommandName = keyof Commands;
export type CommandArgs<C extends CommandName> = Commands[C]['args'];
export type CommandAnswer<C extends CommandName> = Commands[C]['answer'];
/** What the promise of `invoke(C)` rejects with when the command fails (an Error when it could not run). */
export type CommandError<C extends CommandName> = Commands[C]['error'];

/** The arguments after the command's name: optional for a command that takes none. */
export type ArgsOf<C extends CommandName> = C extends CommandName
  ? CommandArgs<C> extends NoArgs
    ? [args?: NoArgs]
    : [args: CommandArgs<C>]
  : never;

/**
 * Runs a back-end command. Resolves with its success value; rejects with its
 * error value as the back end sent it, or with an Error when the request
 * could not be sent or the answer could not be read.
 */
export type Invoke = <C extends CommandName>(command: C, ...args: ArgsOf<C>) => Promise<CommandAnswer<C>>;
