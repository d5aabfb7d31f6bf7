// The colour and size tokens live as CSS variables in src/styles/tokens.css
// (dark by default, overridden under the "light" class); Tailwind only names
// them, so a theme change is one class on the document root.
/** @type {import('tailwindcss').Config} */
export default {
  content: ['./index.html', './src/**/*.{ts,tsx}'],
  darkMode: 'class',
  theme: {
    extend: {
      colors: {
        brand: {
          DEFAULT: 'var(--brand)',
          hover: 'var(--brand-hover)',
          muted: 'var(--brand-muted)',
          foreground: 'var(--brand-foreground)',
        },
        app: 'var(--app-bg)',
        panel: 'var(--panel-bg)',
        workspace: 'var(--workspace-bg)',
        ink: {
          DEFAULT: 'var(--text-primary)',
          secondary: 'var(--text-secondary)',
          muted: 'var(--text-muted)',
        },
        line: {
          DEFAULT: 'var(--border)',
          hover: 'var(--border-hover)',
        },
        keep: { DEFAULT: 'var(--keep)', bg: 'var(--keep-bg)' },
        maybe: { DEFAULT: 'var(--maybe)', bg: 'var(--maybe-bg)' },
        reject: { DEFAULT: 'var(--reject)', bg: 'var(--reject-bg)' },
      },
      spacing: {
        topbar: 'var(--topbar-height)',
        'top-trigger': 'var(--top-trigger-height)',
        'dock-collapsed': 'var(--dock-collapsed-width)',
        'dock-expanded': 'var(--dock-expanded-width)',
        'info-panel': 'var(--info-panel-width)',
        'right-trigger': 'var(--right-trigger-width)',
        filmstrip: 'var(--filmstrip-height)',
      },
      transitionDuration: { standard: 'var(--transition-duration)' },
      transitionTimingFunction: { standard: 'var(--transition-easing)' },
      fontFamily: {
        sans: ['"Plus Jakarta Sans"', '"Noto Sans SC"', '"PingFang SC"', '"Microsoft YaHei"', 'ui-sans-serif', 'system-ui', 'sans-serif'],
        mono: ['ui-monospace', '"Cascadia Code"', '"Segoe UI Mono"', 'monospace'],
      },
    },
  },
  plugins: [],
};
