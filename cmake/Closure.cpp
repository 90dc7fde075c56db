// The link of a layer's closure check holds the layer's objects; this file adds nothing.
