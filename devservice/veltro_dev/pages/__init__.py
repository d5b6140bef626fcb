"""Page modules: each defines register(app) and adds its routes with app.route()."""
