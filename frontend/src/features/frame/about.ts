// The About alert of the application menu.
import type { ShellServices } from '../../bridge';
import { ABOUT_CREDIT, APP_VERSION, PRODUCT_NAME } from '../../config/app';

/** The alert's text: the product name, the version and the credit, an empty line between each. */
export function aboutText(): string {
  return `${PRODUCT_NAME}\n\nVersion: ${APP_VERSION}\n\n${ABOUT_CREDIT}`;
}

/** Shows the About alert. */
export function showAbout(services: ShellServices): Promise<void> {
  return services.dialog.message(aboutText(), { title: `About ${PRODUCT_NAME}`, kind: 'info' });
}
