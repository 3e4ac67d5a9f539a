// Type shims for the editor's deep imports: the package only types its root entry.
declare module 'monaco-editor/esm/vs/editor/edcore.main' {
  export * from 'monaco-editor';
}

declare module 'monaco-editor/esm/vs/editor/contrib/find/browser/findWidget.js' {
  export const FindWidget: { prototype: object };
}
