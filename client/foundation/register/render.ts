// What a column's header or cell function may return besides text: a snippet or a component
// with its props, drawn by `FlexRender.svelte`.

import type { Component, Snippet } from 'svelte';

export class RenderSnippet<TArgs = unknown> {
  constructor(
    readonly snippet: Snippet<[TArgs]>,
    readonly args: TArgs
  ) {}
}

export class RenderComponent<TProps extends Record<string, unknown> = Record<string, unknown>> {
  constructor(
    readonly component: Component<TProps>,
    readonly props: TProps
  ) {}
}

export const renderSnippet = <TArgs>(snippet: Snippet<[TArgs]>, args: TArgs) => new RenderSnippet(snippet, args);

export const renderComponent = <TProps extends Record<string, unknown>>(component: Component<TProps>, props: TProps) =>
  new RenderComponent(component, props);
