// One textured path band of the world map: the band between two edge curves, each a chain of cubic Bézier
// segments (points 3k + 1 … 3k + 4 make segment k; point 0 is not used). Both edges are sampled at about one
// point of arc length per segment, the samples are cut into quads of about ten points each and the whole
// band is drawn as one triangle strip with its own GL calls.
//
//   BigMapLayer_path* strip = BigMapLayer_path::pathWithPathData(0, edge1, edge2, false);
//   content->addChild(strip);                 // edges in the coordinates of the map's content layer
//   …  strip->setLocked(false);               // a later map re-attaches the strip: the look follows the save
//
// Sampling is costly, so a map keeps its strips for the life of the program (`sharedPaths`) and only
// re-attaches them; the texture, unlike the geometry, is chosen again on each build (`setLocked`), so a pack
// opened after start-up shows its open strip on the next visit.
//
// A segment shorter than 2 points on either edge has no samples there and gets no quads (nothing reads
// past an empty sample list); so does a segment whose length is not a finite number of at most
// kMaxSegmentLength points (a broken description, not a drawable band).
#pragma once

#include <string>
#include <vector>

#include "nodes/CCLayer.h"
#include "support/ccTypes.h"

class CCArray;
class CCPointArray;
class CCSprite;
class CCTexture2D;

class BigMapLayer_path : public CCLayer {
public:
    // Texture coordinates of a quad: the middle 80 % of the picture, u along the path, v across it.
    static constexpr float kTexLow = 0.1f;
    static constexpr float kTexHigh = 0.9f;
    // About ten samples (ten points of path) per quad.
    static constexpr int kSamplesPerQuad = 10;
    // Longer segments are refused: far beyond any map, and a guard for the sample count.
    static constexpr double kMaxSegmentLength = 65536.0;
    static constexpr unsigned kInitialVertexCapacity = 1000 / 8;  // vertices in the first 1000 bytes
    static constexpr unsigned kSampleCapacity = 10000;

    template <class T = BigMapLayer_path>
    static T* pathWithPathData(int index, CCPointArray* path1, CCPointArray* path2, bool locked) {
        return obelCreate<T>([&](T* p) { return p->initWithPathData(index, path1, path2, locked); });
    }

    BigMapLayer_path();
    ~BigMapLayer_path() override;

    // Builds every vertex of the strip of pack `index` from its two edges (nil edges give an empty strip) and
    // chooses its texture by `locked`. Answers false only when the layer itself cannot be made.
    virtual bool initWithPathData(int index, CCPointArray* path1, CCPointArray* path2, bool locked);

    // Appends the quads of one segment from the samples of its two edges (`total1`, `total2`, the edges'
    // lengths, are not used). Quads: K = max(c1, c2) div 10; for q = 1 … K − 1 the quad from samples
    // (q − 1)·s to q·s of each edge (s = c div K), then a closing quad from (K − 1)·s (0 when K ≤ 1) to the
    // last sample. Nothing when either list is empty.
    void creatVertices(const std::vector<CGPoint>& edge1, const std::vector<CGPoint>& edge2, int total1, int total2);
    // Appends one vertex: a position and its texture coordinate.
    void addOneVertex(CGPoint position, CGPoint texVertex);

    // Draws the strip: flushes the sprites batched before it, then one GL_TRIANGLE_STRIP of every vertex with
    // the "ShaderPositionTextureColor" program, opaque white, with the blend state in force.
    void draw() override;

    // Chooses the texture: "bigmap_path0.png" when locked, else "bigmap_path<index + 1>.png"; linear filtering
    // and REPEAT on both axes. The vertices stay as they are.
    void setLocked(bool locked);
    bool isLocked() const { return locked_; }
    int index() const { return index_; }
    // The picture a strip of that index shows when locked or open.
    static std::string textureFileFor(int index, bool locked);
    const std::string& textureFile() const { return textureFile_; }
    // The sprite the texture was loaded through (never in the node tree), and its texture (nil when the
    // picture is missing: the strip then draws nothing).
    CCSprite* stripes() const { return _stripes.get(); }
    CCTexture2D* texture() const;
    // Shows a texture of the caller's (linear filtering and REPEAT, as for the pictures); the vertices stay.
    void setStripeTexture(CCTexture2D* texture);

    // The vertices built: positions and texture coordinates, vertex i at [i].
    int nBezierVertices() const { return nBezierVertices_; }
    std::vector<CGPoint> bezierVertices() const;
    std::vector<CGPoint> texCoords() const;

    // The strips built by the first map of the program, re-attached by every later map; nil until set. The
    // list is let go when the engine ends (its textures go with the GL context).
    static CCArray* sharedPaths();
    static void setSharedPaths(CCArray* paths);
    static void purgeSharedPaths();

private:
    void applyTexParameters();
    // The samples of one segment of a chain (points m … m + 3, later indices clamped to the last point): at
    // j ÷ N of its length for j = 1 … N − 1, N = floor(length). Empty for a segment under 2 points long.
    static void sampleSegment(CCPointArray* edge, long m, std::vector<CGPoint>& out);

    int index_ = 0;
    bool locked_ = false;
    std::string textureFile_;
    Ref<CCSprite> _stripes;
    int nBezierVertices_ = 0;
    std::vector<float> bezierVertices_;  // x, y per vertex
    std::vector<float> texCoords_;       // u, v per vertex
    std::vector<float> colours_;         // r, g, b, a per vertex, all 1; kept between draws
};
