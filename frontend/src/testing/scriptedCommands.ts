// Scripted back-end answers for tests that mock the bridge's `invoke`:
// each command answers from a table, an unknown command fails loudly.
import type { Mock } from 'vitest';

/** Answers by command name; a thrown value becomes the command's error. */
export type Answers = Record<string, (args: any) => unknown>;

/** Makes the mocked `invoke` answer from `answers` (looked up at each call, so tests may add entries later). */
export function answerCommands(invoke: Mock, answers: Answers): void {
  invoke.mockReset();
  invoke.mockImplementation(async (command: string, args?: object) => {
    const answer = answers[command];
    if (!answer) throw `unexpected command ${command}`;
    return answer(args);
  });
}
