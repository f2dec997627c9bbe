/*
 * GLSL text for the built-in programs, held as string constants in vertex and fragment halves.
 * Each vertex half multiplies the position by CC_MVPMatrix, which no string here declares, so that
 * declaration has to be put in front before compiling. The halves meet through varyings, whose
 * names and types must match in both or the program fails to link. The alpha-test fragment source
 * has no vertex half of its own: its varyings fit ccPositionTextureColor_vert.
 */
#include "render/ccShaders.h"

// Vertex colour × texture.
const char* const ccPositionTextureColor_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
#endif

void main()
{
	gl_Position = CC_MVPMatrix * a_position;
	v_fragmentColor = a_color;
	v_texCoord = a_texCoord;
}
)";

// The varyings carry no qualifier here, so on ES they take the lowp default, although the vertex
// half writes v_texCoord as mediump. That links, because the stages must agree on type but not on
// precision. The product is per component: texel (1, 0.5, 0, 1) times colour (1, 1, 1, 0.5) gives
// (1, 0.5, 0, 0.5).
const char* const ccPositionTextureColor_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;

void main()
{
	gl_FragColor = v_fragmentColor * texture2D(CC_Texture0, v_texCoord);
}
)";

// Texture × vertex colour, fragments at or under the alpha threshold discarded.
const char* const ccPositionTextureColorAlphaTest_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;
uniform float CC_AlphaValue;

void main()
{
	vec4 texColor = texture2D(CC_Texture0, v_texCoord);
	if (texColor.a <= CC_AlphaValue)
		discard;
	gl_FragColor = texColor * v_fragmentColor;
}
)";

// Vertex colour only.
const char* const ccPositionColor_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;

#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif

void main()
{
	gl_Position = CC_MVPMatrix * a_position;
	v_fragmentColor = a_color;
}
)";

// The colour arrives interpolated between the vertices, so equal vertex colours give a flat fill
// and different ones a gradient.
const char* const ccPositionColor_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;

void main()
{
	gl_FragColor = v_fragmentColor;
}
)";

// Texture only.
const char* const ccPositionTexture_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

#ifdef GL_ES
varying mediump vec2 v_texCoord;
#else
varying vec2 v_texCoord;
#endif

void main()
{
	gl_Position = CC_MVPMatrix * a_position;
	v_texCoord = a_texCoord;
}
)";

// The texel goes out unchanged, so a tint or fade needs one of the coloured programs.
const char* const ccPositionTexture_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;

void main()
{
	gl_FragColor = texture2D(CC_Texture0, v_texCoord);
}
)";

// Texture × one colour for the whole draw.
const char* const ccPositionTexture_uColor_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

#ifdef GL_ES
varying mediump vec2 v_texCoord;
#else
varying vec2 v_texCoord;
#endif

void main()
{
	gl_Position = CC_MVPMatrix * a_position;
	v_texCoord = a_texCoord;
}
)";

// The colour is read in this stage, so the vertex half passes on only the coordinate. A uniform is
// zero after linking, so a draw made before u_color is set comes out fully transparent black.
const char* const ccPositionTexture_uColor_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif

uniform vec4 u_color;
varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;

void main()
{
	gl_FragColor = texture2D(CC_Texture0, v_texCoord) * u_color;
}
)";

// Alpha-only textures tinted by the vertex colour.
const char* const ccPositionTextureA8Color_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
#endif

void main()
{
	gl_Position = CC_MVPMatrix * a_position;
	v_fragmentColor = a_color;
	v_texCoord = a_texCoord;
}
)";

// An alpha-only texture samples as black in rgb, so multiplying by the whole texel would lose the
// tint; only its alpha is used. Colour (1, 0, 0, 0.8) over coverage 0.5 gives (1, 0, 0, 0.4).
const char* const ccPositionTextureA8Color_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;

void main()
{
	gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(CC_Texture0, v_texCoord).a);
}
)";

// One colour and point size for the whole draw (segments, points).
const char* const ccPosition_uColor_vert = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;

#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif

void main()
{
	gl_Position = CC_MVPMatrix * a_position;
	gl_PointSize = u_pointSize;
	v_fragmentColor = u_color;
}
)";

// The vertex half writes the same u_color at each vertex, so interpolation leaves it constant.
const char* const ccPosition_uColor_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;

void main()
{
	gl_FragColor = v_fragmentColor;
}
)";

// A hard-edged disc: full colour where the texture coordinate lies inside the unit circle.
const char* const ccPositionColorLengthTexture_vert = R"(
#ifdef GL_ES
attribute mediump vec4 a_position;
attribute mediump vec2 a_texcoord;
attribute mediump vec4 a_color;

varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;
#else
attribute vec4 a_position;
attribute vec2 a_texcoord;
attribute vec4 a_color;

varying vec4 v_color;
varying vec2 v_texcoord;
#endif

void main()
{
	v_color = vec4(a_color.rgb * a_color.a, a_color.a);
	v_texcoord = a_texcoord;
	gl_Position = CC_MVPMatrix * a_position;
}
)";

// step gives 1 while the length is at most 1, otherwise 0: (0.3, 0.4) has length 0.5 and keeps the
// colour, (1, 1) has length 1.41 and becomes zero in all four channels. The colour is already
// multiplied by its alpha, so a zero fragment adds nothing under premultiplied blending.
const char* const ccPositionColorLengthTexture_frag = R"(
#extension GL_OES_standard_derivatives : enable

#ifdef GL_ES
varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;
#else
varying vec4 v_color;
varying vec2 v_texcoord;
#endif

void main()
{
	gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";
